import { defineStore } from 'pinia'
import { ref } from 'vue'

/** The main area's two views: one trace (or the traces compared), or the traces table. */
export type MainView = 'trace' | 'table'

/** Which view the main area shows, for the parts of the page that act on what is shown (printing). */
export const useMainViewStore = defineStore('mainView', () => {
  const shown = ref<MainView>('trace')
  return { shown }
})
