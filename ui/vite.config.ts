import { defineConfig } from 'vitest/config'
import vue from '@vitejs/plugin-vue'
import packageJson from './package.json' with { type: 'json' }

// The page is embedded in the executable, so its build-time facts are fixed here, in one place.
// A reproducible build passes SOURCE_DATE_EPOCH; otherwise the build date is today's (UTC).
function buildDate(): string {
  const epoch = Number(globalThis.process?.env.SOURCE_DATE_EPOCH)
  const date = Number.isFinite(epoch) && epoch > 0 ? new Date(epoch * 1000) : new Date()
  return date.toISOString().slice(0, 10)
}

// jsPDF and everything only it brings in.
const PDF_MODULES =
  /node_modules[\\/](jspdf|canvg|dompurify|core-js|fflate|fast-png|iobuffer|pako|@babel[\\/]runtime|raf|performance-now|rgbcolor|stackblur-canvas|svg-pathdata)[\\/]/

export default defineConfig({
  base: '/',
  plugins: [vue()],
  define: {
    __APP_VERSION__: JSON.stringify(packageJson.version),
    __BUILD_DATE__: JSON.stringify(buildDate()),
    __CONTACT_ADDRESS__: JSON.stringify('hello@quillon.dev'),
  },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    assetsInlineLimit: 0,
    chunkSizeWarningLimit: 1200,
    rolldownOptions: {
      output: {
        // The page ships as index.html, the icon, the program with its stylesheet and the
        // bundler's small module runtime, chunks loaded only on export, and the workers, which
        // bundle their own jsPDF (the jspdf chunk is the page's fallback when no worker can
        // run). jsPDF loads canvg and DOMPurify on demand; they travel in its
        // chunk rather than as chunks of their own.
        codeSplitting: {
          // Shared helpers (such as Vite's preload helper) stay in the program.
          includeDependenciesRecursively: false,
          groups: [
            { name: 'jspdf', test: PDF_MODULES },
          ],
        },
      },
    },
  },
  test: {
    environment: 'happy-dom',
    include: ['**/*.test.ts'],
    exclude: ['node_modules/**', 'dist/**'],
    clearMocks: true,
    restoreMocks: true,
  },
})
