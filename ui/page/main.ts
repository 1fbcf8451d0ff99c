import 'bootstrap/dist/css/bootstrap.min.css'
import '../styles/app.css'
import { createApp } from 'vue'
import { createPinia } from 'pinia'
import VChart from 'vue-echarts'
import App from '../frame/App.vue'
import { registerChartFeatures } from '../frame/chartFeatures'
import { createAppRouter } from './router'
import { installTestHook } from '../frame/testHook'
import { useAnnotationsStore } from '../store/annotations'
import { useFilesStore } from '../store/files'
import { keepViewSettings } from '../store/settingsKeeper'
import { useViewSettingsStore } from '../store/viewSettings'

registerChartFeatures()
const pinia = createPinia()
const app = createApp(App)
app.component('v-chart', VChart)
app.use(pinia)
app.use(createAppRouter())
installTestHook({
  store: useFilesStore(pinia),
  viewSettings: useViewSettingsStore(pinia),
  annotations: useAnnotationsStore(pinia),
})
// The saved cords and limits come first, so that nothing is judged by the defaults on the way.
void keepViewSettings(useViewSettingsStore(pinia)).finally(() => app.mount('#app'))
