/**
 * How far to scroll so that a row from `rowTop` to `rowBottom` shows between `viewTop` and
 * `viewBottom` (all on one axis): nothing when it already does, else the least distance that
 * brings it in, its top first when it is taller than the view.
 */
export function scrollToShow(rowTop: number, rowBottom: number, viewTop: number, viewBottom: number): number {
  if (rowTop < viewTop) return rowTop - viewTop
  if (rowBottom > viewBottom) return Math.min(rowBottom - viewBottom, rowTop - viewTop)
  return 0
}
