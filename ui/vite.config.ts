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
  },
  test: {
    environment: 'happy-dom',
    include: ['**/*.test.ts'],
    exclude: ['node_modules/**', 'dist/**'],
    clearMocks: true,
    restoreMocks: true,
  },
})
