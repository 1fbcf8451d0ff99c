import ExcelJS from 'exceljs'
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest'
import { viewSettings } from '../rules/recordFixtures'
import type { ViewSettings } from '../rules/settings'
import { fileEvents } from './batchCsv'
import { batchEntries, batchJudging, batchRecordOf, tableSummaryLines } from './batchFixtures'
import { EVENTS_SHEET, LIMITS_SHEET, SUMMARY_SHEET, VERDICT_COLOURS } from './batchSheets'
import { batchWorkbook } from './batchWorkbook'
import type { BatchWorkbookRequest } from './batchWorkbookMessages'

// The batch's workbook, its figures and events worked out as the batch does.
async function workbookOf(settings: ViewSettings, signal = new AbortController().signal): Promise<Uint8Array<ArrayBuffer>> {
  const judging = { ...batchJudging, limitsName: 'Acme 2024', limits: { ...batchJudging.limits, maxLinkLossDb: 12 } }
  const events = await fileEvents(settings, batchEntries, batchRecordOf, new AbortController().signal)
  return batchWorkbook(settings, judging, tableSummaryLines(settings, batchEntries), events, signal)
}

// The workbook as a spreadsheet program reads it.
async function readBack(bytes: Uint8Array): Promise<ExcelJS.Workbook> {
  const workbook = new ExcelJS.Workbook()
  await workbook.xlsx.load(bytes.buffer as ArrayBuffer)
  return workbook
}

function values(sheet: ExcelJS.Worksheet, row: number): unknown[] {
  return sheet.getRow(row).values as unknown[]
}

describe('batchWorkbook', () => {
  let workbook: ExcelJS.Workbook
  let summary: ExcelJS.Worksheet
  let events: ExcelJS.Worksheet

  beforeAll(async () => {
    workbook = await readBack(await workbookOf(viewSettings({ distanceUnit: 'km' })))
    summary = workbook.getWorksheet(SUMMARY_SHEET)!
    events = workbook.getWorksheet(EVENTS_SHEET)!
  })

  it('holds the summary, then the events, then the limits', () => {
    expect(workbook.worksheets.map((sheet) => sheet.name)).toEqual([SUMMARY_SHEET, EVENTS_SHEET, LIMITS_SHEET])
    expect(summary.rowCount).toBe(1 + batchEntries.length)
    expect(events.rowCount).toBe(1 + 8)
  })

  it("gives the summary the CSV's columns and each entry's figures as numbers", () => {
    // Row values start at column 1; exceljs leaves index 0 empty.
    expect(values(summary, 1).slice(1)).toEqual([
      'File', 'Fiber ID', 'Cable ID', 'Wavelength (nm)', 'Pulse width (ns)', 'Length (km)', 'Loss (dB)', 'Attenuation (dB/km)',
      'ORL (dB)', 'Events', 'Worst non-reflective loss (dB)', 'Worst reflective loss (dB)', 'Worst reflectance (dB)', 'Result', 'Error',
      'Reasons', 'Link start (km)', 'Link end (km)', 'Link length (km)', 'Link loss (dB)', 'Link attenuation (dB/km)',
    ])
    expect(values(summary, 2).slice(1)).toEqual([
      'east, 01.sor', 'F-07', 'CABLE-1', 1550, 100, 12.345678, 4.5, 0.3646, 32.15, 2, 0.2, 0.5, -48.25, 'pass',
      undefined, undefined, 0, 10, 10, 2.5, 0.25,
    ])
    expect(values(summary, 3).slice(14, 17)).toEqual(['FAIL', undefined, 'Event 1 at 2,042.18 m: splice loss 0.412 dB > 0.30 dB'])
    expect(values(summary, 5).slice(1, 15)).toEqual([
      'F09-a.sor + F09-b.sor', 'F-09', 'CABLE-1', 1550, 100, 12.345089, 4.6, expect.closeTo(0.3726, 4), 32.15, 3, 0.412, 0.4, -48.25, 'FAIL',
    ])
    expect(summary.getCell('F2').numFmt).toBe('0.000')
    expect(summary.getCell('I2').numFmt).toBe('0.00')
  })

  it('leaves missing figures empty and keeps the reason an entry has none', () => {
    const broken = values(summary, 4)
    expect(broken[1]).toBe('broken.sor')
    expect(broken.slice(2, 15).every((value) => value == null)).toBe(true)
    expect(broken[15]).toBe('Unable to read file')
    expect(broken.slice(16).every((value) => value == null)).toBe(true)
  })

  it('states the cords in the display unit and the limits, with the set they were saved as', () => {
    const limits = workbook.getWorksheet(LIMITS_SHEET)!
    expect(Array.from({ length: limits.rowCount }, (_, index) => values(limits, index + 1).slice(1))).toEqual([
      ['Setting', 'Value'],
      ['Limit set', 'Acme 2024'],
      ['Launch cord (km)', 1],
      ['Receive cord (km)', 1],
      ['Splice loss limit (dB)', 0.3],
      ['Connector loss limit (dB)', 0.75],
      ['Reflectance limit (dB)', -35],
      ['Link loss limit (dB)', 12],
      ['Attenuation limit (dB/km)', 'off'],
    ])
  })

  it.each([
    { name: 'a pass green', row: 2, colours: VERDICT_COLOURS.pass },
    { name: 'a fail red', row: 3, colours: VERDICT_COLOURS.fail },
    { name: "a pair's failed analysis red", row: 5, colours: VERDICT_COLOURS.fail },
  ])('colours $name', ({ row, colours }) => {
    const cell = summary.getRow(row).getCell(14)
    expect(cell.fill).toMatchObject({ type: 'pattern', pattern: 'solid', fgColor: { argb: colours.fill } })
    expect(cell.font.color).toEqual({ argb: colours.font })
  })

  it('leaves an entry without a verdict uncoloured', () => {
    expect(summary.getRow(4).getCell(14).fill).toBeUndefined()
  })

  it('freezes and filters the header rows', () => {
    for (const sheet of [summary, events]) {
      expect(sheet.getRow(1).font).toMatchObject({ bold: true })
      expect(sheet.views[0]).toMatchObject({ state: 'frozen', ySplit: 1 })
      expect(sheet.autoFilter).toBeTruthy()
    }
  })

  it('lists every event with its file, distances in the display unit and the last slope empty', () => {
    expect(values(events, 1).slice(1)).toEqual(['File', 'Event#', 'Distance (km)', 'Type', 'Loss (dB)', 'Reflectance (dB)', 'Slope (dB/km)'])
    expect(values(events, 2).slice(1)).toEqual(['east, 01.sor', 1, expect.closeTo(2.042183, 6), 'Found event - reflective', 0.123, -45.67, 0.35])
    expect(values(events, 9).slice(1)).toEqual(['F09-b.sor', 2, expect.closeTo(5.105457, 6), 'End of fibre - non-reflective', 0.021, -20])
    expect(events.getCell('C2').numFmt).toBe('0.000')
  })
})

describe('the workbook worker', () => {
  const workers = { requests: [] as BatchWorkbookRequest[], terminated: 0, fails: false, stalls: false }

  // Stands in for the browser's Worker: answers with fixed bytes, fails to load, or never answers.
  class FakeWorker extends EventTarget {
    postMessage(request: BatchWorkbookRequest) {
      // What cannot be cloned could not reach a real worker either.
      workers.requests.push(structuredClone(request))
      if (workers.stalls) return
      const event = workers.fails ? new Event('error') : new MessageEvent('message', { data: { kind: 'written', bytes: Uint8Array.of(1, 2, 3).buffer } })
      queueMicrotask(() => this.dispatchEvent(event))
    }

    terminate() {
      workers.terminated += 1
    }
  }

  afterEach(() => {
    Object.assign(workers, { requests: [], terminated: 0, fails: false, stalls: false })
    vi.restoreAllMocks()
    vi.unstubAllGlobals()
  })

  it('hands the lines and events over as plain data, the unit alone of the settings, and answers with its bytes', async () => {
    vi.stubGlobal('Worker', FakeWorker)
    const bytes = await workbookOf(viewSettings({ distanceUnit: 'km' }))
    expect([...bytes]).toEqual([1, 2, 3])
    const [request] = workers.requests
    expect([request.lines.length, request.events.length]).toEqual([batchEntries.length, 8])
    expect(request.settings).toEqual({ distanceUnit: 'km' })
    expect(workers.terminated).toBe(1)
  })

  it('stops the worker and rejects with an AbortError at once when cancelled', async () => {
    vi.stubGlobal('Worker', FakeWorker)
    vi.spyOn(console, 'warn')
    workers.stalls = true
    const controller = new AbortController()
    const writing = workbookOf(viewSettings(), controller.signal)
    await vi.waitFor(() => expect(workers.requests).toHaveLength(1))
    controller.abort()
    await expect(writing).rejects.toMatchObject({ name: 'AbortError' })
    expect(workers.terminated).toBe(1)
    expect(console.warn).not.toHaveBeenCalled()
  })

  it('leaves the writing to the page when the worker cannot load', async () => {
    vi.stubGlobal('Worker', FakeWorker)
    workers.fails = true
    const workbook = await readBack(await workbookOf(viewSettings()))
    expect(workbook.getWorksheet(SUMMARY_SHEET)?.rowCount).toBe(1 + batchEntries.length)
    expect(workers.terminated).toBe(1)
  })
})
