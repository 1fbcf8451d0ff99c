/// <reference types="vite/client" />

// Build-time constants, defined in vite.config.ts.
declare const __APP_VERSION__: string
declare const __BUILD_DATE__: string
declare const __CONTACT_ADDRESS__: string
