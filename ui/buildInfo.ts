// Facts fixed when the page is built (see `define` in vite.config.ts).

/** Dotted program version, from package.json. */
export const appVersion: string = __APP_VERSION__
/** Build date as year-month-day. */
export const buildDate: string = __BUILD_DATE__
/** The maker's contact address, copied by the maker credit. */
export const contactAddress: string = __CONTACT_ADDRESS__
