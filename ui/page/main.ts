import 'bootstrap/dist/css/bootstrap.min.css'
import '../styles/app.css'
import { createApp } from 'vue'
import { createPinia } from 'pinia'
import VChart from 'vue-echarts'
import App from '../frame/App.vue'
import { registerChartFeatures } from '../frame/chartFeatures'
import { createAppRouter } from './router'
import { installTestHook } from '../frame/testHook'
import { useFilesStore } from '../store/files'

registerChartFeatures()
const pinia = createPinia()
const app = createApp(App)
app.component('v-chart', VChart)
app.use(pinia)
app.use(createAppRouter())
installTestHook(useFilesStore(pinia))
app.mount('#app')
