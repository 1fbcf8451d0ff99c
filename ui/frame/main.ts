import 'bootstrap/dist/css/bootstrap.min.css'
import '../styles/app.css'
import { createApp } from 'vue'
import { createPinia } from 'pinia'
import VChart from 'vue-echarts'
import App from './App.vue'
import { registerChartFeatures } from './chartFeatures'
import { createAppRouter } from './router'
import { installTestHook } from './testHook'
import { useFilesStore } from '../store/files'

registerChartFeatures()
const pinia = createPinia()
const app = createApp(App)
app.component('v-chart', VChart)
app.use(pinia)
app.use(createAppRouter())
installTestHook(useFilesStore(pinia))
app.mount('#app')
