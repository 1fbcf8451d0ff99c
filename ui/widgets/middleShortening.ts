// File names shortened in the middle. Trace files are named by the job first and the fibre last
// ("a5ab43b8_ELMMIL0005_1550.sor"), so what tells one name from its neighbours is at its end,
// just before the extension, which every trace shares.

/** What stands for the characters left out. */
export const ELLIPSIS = '…'

// Of the characters kept, the end takes the first nine (room for a fibre number and wavelength,
// "0005_1550") and three in four of the rest; the start takes the others.
const END_FIRST = 9

/** `text` cut to `kept` of its characters (code points) around an ellipsis. */
export function shortenedTo(text: string, kept: number): string {
  const characters = Array.from(text)
  if (kept >= characters.length) return text
  const fromStart = Math.max(0, Math.round((kept - END_FIRST) / 4))
  const fromEnd = kept - fromStart
  return characters.slice(0, fromStart).join('') + ELLIPSIS + characters.slice(characters.length - fromEnd).join('')
}

// A name's extension (".sor"): a dot and up to four letters or digits after the name's first character.
function extensionOf(name: string): string {
  const found = /.\.([0-9A-Za-z]{1,4})$/u.exec(name)
  return found === null ? '' : found[0].slice(1)
}

/**
 * The longest form of the file name `name` that `fits`: the whole name, or, short of room, the
 * name without its extension shortened in the middle, keeping most of its end, with an ellipsis
 * where characters were left out; the ellipsis alone when nothing more fits. Each character
 * kept only adds to the text, so what fits is found by halving.
 */
export function middleShortened(name: string, fits: (candidate: string) => boolean): string {
  if (fits(name)) return name
  const extension = extensionOf(name)
  const stem = name.slice(0, name.length - extension.length)
  const stemLength = Array.from(stem).length
  // The whole stem stands with an ellipsis for the extension left out.
  const form = (kept: number) => (kept >= stemLength ? stem + ELLIPSIS : shortenedTo(stem, kept))
  // Between the most characters known to fit and the most that might.
  let fitting = 0
  let untried = extension === '' ? stemLength - 1 : stemLength
  while (fitting < untried) {
    const kept = Math.ceil((fitting + untried) / 2)
    if (fits(form(kept))) fitting = kept
    else untried = kept - 1
  }
  return form(fitting)
}
