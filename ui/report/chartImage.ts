// The chart as the printed report shows it: the on-screen chart at its current zoom, without
// the toolbox and the zoom sliders, which mean nothing on paper.

// What the report needs of the mounted chart component.
export interface ChartImageSource {
  getDataURL(options: { pixelRatio: number; backgroundColor: string; excludeComponents: string[] }): string
  getWidth(): number
  getHeight(): number
}

const pixelRatio = 2

// Puts the chart's image into the report's slot; settles once the image has loaded or failed
// to: a failed image only leaves the chart out of the report.
export function mountChartImage(slot: HTMLElement, chart: ChartImageSource): Promise<void> {
  const image = document.createElement('img')
  image.className = 'chart-print-image'
  // The image's own size, known before it has loaded: a print lays the page out at once.
  image.width = chart.getWidth() * pixelRatio
  image.height = chart.getHeight() * pixelRatio
  const settled = new Promise<void>((resolve) => {
    image.onload = () => resolve()
    image.onerror = () => resolve()
  })
  image.src = chart.getDataURL({ pixelRatio, backgroundColor: '#fff', excludeComponents: ['toolbox', 'dataZoom'] })
  slot.replaceChildren(image)
  return settled
}
