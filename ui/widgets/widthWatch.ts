// The widths of many elements followed by one ResizeObserver: a long list mounting and dropping
// rows as it scrolls adds and removes an element, not an observer.

type WidthListener = (width: number) => void

const listeners = new WeakMap<Element, WidthListener>()
let observer: ResizeObserver | undefined

function observed(): ResizeObserver {
  observer ??= new ResizeObserver((entries) => {
    for (const entry of entries) listeners.get(entry.target)?.(entry.contentRect.width)
  })
  return observer
}

/**
 * Calls `listener` with the content width of `element` once it is laid out and whenever it
 * changes, after the layout and before the paint; returns what stops it.
 */
export function watchWidth(element: Element, listener: WidthListener): () => void {
  listeners.set(element, listener)
  observed().observe(element)
  return () => {
    listeners.delete(element)
    observer?.unobserve(element)
  }
}
