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

// A blob's bytes as bare base64, encoded by the web view rather than in script.
export function blobBase64(blob: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader()
    reader.onload = () => resolve(base64Payload(reader.result as string))
    reader.onerror = () => reject(reader.error ?? new Error('the export could not be read for saving'))
    reader.readAsDataURL(blob)
  })
}
