// Names shortened in the middle. Trace files are named by the job first and the fibre last
// ("a5ab43b8_ELMMIL0005_1550.sor"), so what tells one name from its neighbours is at its end.

/** What stands for the characters left out. */
export const ELLIPSIS = '…'

// The share of the kept characters that come from the name's start: one in five, the rest from
// its end (the fibre number, the wavelength and the extension).
const STARTING_SHARE = 1 / 5

/** `text` cut to `kept` of its characters (code points) around an ellipsis. */
export function shortenedTo(text: string, kept: number): string {
  const characters = Array.from(text)
  if (kept >= characters.length) return text
  const fromStart = Math.floor(kept * STARTING_SHARE)
  const fromEnd = kept - fromStart
  return characters.slice(0, fromStart).join('') + ELLIPSIS + characters.slice(characters.length - fromEnd).join('')
}

/**
 * The longest form of `text` that `fits`: the whole text, or its start and end around an
 * ellipsis, the end keeping four in five of the characters kept; the ellipsis alone when
 * nothing more fits. Each character kept only adds to the text, so what fits is found by
 * halving.
 */
export function middleShortened(text: string, fits: (candidate: string) => boolean): string {
  if (fits(text)) return text
  // Between the most characters known to fit and the most that might.
  let fitting = 0
  let untried = Array.from(text).length - 1
  while (fitting < untried) {
    const kept = Math.ceil((fitting + untried) / 2)
    if (fits(shortenedTo(text, kept))) fitting = kept
    else untried = kept - 1
  }
  return shortenedTo(text, fitting)
}
