import { computed, onBeforeUnmount, ref, watch, type Ref } from 'vue'

/** A stretch of the lines, measured from the top of the first line. */
export interface LinesSpan {
  top: number
  bottom: number
}

/** Where a table's lines stand in the box they scroll in, as last measured. */
export interface BoxMeasures {
  /** The box's scroll position. */
  scrollTop: number
  /** The height of the box's view, its scroll bar left out. */
  boxHeight: number
  /** Where the lines begin in the box's content: below the header. */
  linesTop: number
  /** The height of the header that stays in place over the lines. */
  headHeight: number
}

/** The lines the box's view covers, the header included: the lines worth drawing. */
export function linesInView(measures: BoxMeasures): LinesSpan {
  const top = measures.scrollTop - measures.linesTop
  return { top, bottom: top + measures.boxHeight }
}

/** The lines a user sees whole or in part: below the header that stays over them. */
export function linesInSight(measures: BoxMeasures): LinesSpan {
  const view = linesInView(measures)
  return { top: view.top + measures.headHeight, bottom: view.bottom }
}

/**
 * Follows where the lines of a table (`body`, under the header `head`) stand in the box they
 * scroll in (`box`), and the height of a line (`lineSelector`, all of the same height), without
 * ever making the page lay itself out to tell: sizes are read when a resize observation reports
 * them (after a layout the page does anyway), a scroll reads only the scroll position, and a
 * scroll asked for here sets it without reading anything back. Bind `followScroll` to the box's
 * scroll event.
 */
export function useScrolledLines(
  box: Ref<HTMLElement | undefined>,
  head: Ref<HTMLElement | undefined>,
  body: Ref<HTMLElement | undefined>,
  lineSelector: string,
  estimatedLineHeight: number,
) {
  // Until the first observation, which comes before the box is first painted: nothing in view.
  const measures = ref<BoxMeasures>({ scrollTop: 0, boxHeight: 0, linesTop: 0, headHeight: 0 })
  const lineHeight = ref(estimatedLineHeight)
  const view = computed(() => linesInView(measures.value))
  const sight = computed(() => linesInSight(measures.value))
  /** Whether the box has been measured: until then nothing is known to be in view. */
  const measured = computed(() => measures.value.boxHeight > 0)

  function update(next: Partial<BoxMeasures>): void {
    const changed = Object.entries(next).some(([name, value]) => measures.value[name as keyof BoxMeasures] !== value)
    if (changed) measures.value = { ...measures.value, ...next }
  }

  function measure(): void {
    const boxElement = box.value
    const bodyElement = body.value
    if (boxElement === undefined || bodyElement === undefined) return
    const boxTop = boxElement.getBoundingClientRect().top + boxElement.clientTop
    update({
      scrollTop: boxElement.scrollTop,
      boxHeight: boxElement.clientHeight,
      linesTop: bodyElement.getBoundingClientRect().top - boxTop + boxElement.scrollTop,
      headHeight: head.value?.getBoundingClientRect().height ?? 0,
    })
    const height = bodyElement.querySelector(lineSelector)?.getBoundingClientRect().height
    if (height !== undefined && height > 0 && Math.abs(height - lineHeight.value) > 0.01) lineHeight.value = height
  }

  function followScroll(): void {
    if (box.value !== undefined) update({ scrollTop: box.value.scrollTop })
  }

  /** Scrolls the box by `distance` pixels, which must keep it within its content. */
  function scrollBy(distance: number): void {
    if (box.value === undefined || distance === 0) return
    const scrollTop = measures.value.scrollTop + distance
    box.value.scrollTop = scrollTop
    update({ scrollTop })
  }

  // The box's height follows the window; the header's, titles folding; the lines', a line's
  // height other than the one assumed (and the count of lines, which changes nothing here).
  const resizes = new ResizeObserver(measure)
  watch(
    [box, head, body],
    (elements) => {
      resizes.disconnect()
      for (const element of elements) if (element !== undefined) resizes.observe(element)
    },
    { flush: 'post', immediate: true },
  )
  onBeforeUnmount(() => resizes.disconnect())

  return { lineHeight, view, sight, measured, followScroll, scrollBy }
}
