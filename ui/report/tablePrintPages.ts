// The traces table on paper, cut into pages by the page itself: the web view prints a table as
// one run, with its column titles on the first page only, so each page is a table of its own
// with its titles, holding as many lines as surely fit on a page of either common paper size.

/**
 * How much of a page the lines may take, in lines of the printed table's type (see
 * `.table-print-lines` in print.css): about five in six of what a US Letter page holds under the
 * heading, A4 being taller for the same width.
 */
export const PAGE_ROWS = 50

/** How many characters of a file name one line of the file column holds at least, on US Letter or A4. */
export const FILE_LINE_CHARACTERS = 30

/** The rows of paper a line takes: its file name wraps over as many as it needs. */
export function printedRows(fileName: string): number {
  return Math.max(1, Math.ceil(fileName.length / FILE_LINE_CHARACTERS))
}

/**
 * The lines cut into pages, in order: each page takes lines while their rows fit `pageRows`,
 * and always at least one, so a line too tall for a page still prints.
 */
export function printPages<T>(lines: readonly T[], rowsOf: (line: T) => number, pageRows = PAGE_ROWS): T[][] {
  const pages: T[][] = []
  let page: T[] = []
  let used = 0
  for (const line of lines) {
    const rows = rowsOf(line)
    if (page.length > 0 && used + rows > pageRows) {
      pages.push(page)
      page = []
      used = 0
    }
    page.push(line)
    used += rows
  }
  if (page.length > 0) pages.push(page)
  return pages
}
