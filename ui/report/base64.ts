// The native writer takes an export's bytes as bare standard base64.

// Everything after the first comma of a data URL (the "data:...;base64," prefix is not base64).
export function base64Payload(dataUrl: string): string {
  return dataUrl.slice(dataUrl.indexOf(',') + 1)
}

// UTF-8 without a byte-order mark, then base64.
export function utf8Base64(text: string): string {
  const bytes = new TextEncoder().encode(text)
  let binary = ''
  // btoa takes a byte string; build it in chunks to keep the argument list short.
  const chunk = 0x8000
  for (let start = 0; start < bytes.length; start += chunk) {
    binary += String.fromCharCode(...bytes.subarray(start, start + chunk))
  }
  return btoa(binary)
}
