// The native writer takes an export's bytes as bare standard base64.

// UTF-8 without a byte-order mark, then base64.
export function utf8Base64(text: string): string {
  return bytesBase64(new TextEncoder().encode(text))
}

// Bytes as bare base64, in script: a worker has no FileReader to do it.
export function bytesBase64(bytes: Uint8Array): string {
  let binary = ''
  // btoa takes a byte string; build it in chunks to keep the argument list short.
  const chunk = 0x8000
  for (let start = 0; start < bytes.length; start += chunk) {
    binary += String.fromCharCode(...bytes.subarray(start, start + chunk))
  }
  return btoa(binary)
}
