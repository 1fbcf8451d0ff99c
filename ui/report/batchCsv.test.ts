import { describe, expect, it } from 'vitest'
import { viewSettings } from '../rules/recordFixtures'
import type { ViewSettings } from '../rules/settings'
import type { TableEntry } from '../rules/traceTable'
import { batchEventsCsv, fileEvents, summaryCsv, type RecordOf } from './batchCsv'
import { batchEntries, batchRecordOf, failing, pairA, pairB, passing, tableSummaryLines, unreadable } from './batchFixtures'

const signal = new AbortController().signal

function summaryOf(settings: ViewSettings, entries: readonly TableEntry[]): Promise<string> {
  return summaryCsv(settings, tableSummaryLines(settings, entries), signal)
}

async function eventsOf(settings: ViewSettings, entries: readonly TableEntry[], recordOf: RecordOf): Promise<string> {
  return batchEventsCsv(settings, await fileEvents(settings, entries, recordOf, signal), signal)
}

describe('summaryCsv', () => {
  it("writes one line per entry: the table's figures, the judge's verdict, the error, the reasons and the link", async () => {
    expect(await summaryOf(viewSettings(), batchEntries)).toBe(
      'File,Fiber ID,Cable ID,Wavelength (nm),Pulse width (ns),Length (m),Loss (dB),Attenuation (dB/km),ORL (dB),Events,' +
        'Worst non-reflective loss (dB),Worst reflective loss (dB),Worst reflectance (dB),Result,Error,' +
        'Reasons,Link start (m),Link end (m),Link length (m),Link loss (dB),Link attenuation (dB/km)\n' +
        '"east, 01.sor",F-07,CABLE-1,1550,100,12345.678,4.500,0.365,32.15,2,0.200,0.500,-48.25,pass,,,0.000,10000.000,10000.000,2.500,0.250\n' +
        'F08.sor,F-08,CABLE-1,1550,100,12345.678,4.500,0.365,32.15,2,0.412,0.500,-48.25,FAIL,,' +
        '"Event 1 at 2,042.18 m: splice loss 0.412 dB > 0.30 dB",0.000,10000.000,10000.000,2.500,0.250\n' +
        'broken.sor,,,,,,,,,,,,,,Unable to read file,,,,,,\n' +
        // The pair: its figures and its verdict from the analysis of both directions.
        'F09-a.sor + F09-b.sor,F-09,CABLE-1,1550,100,12345.089,4.600,0.373,32.15,3,0.412,0.400,-48.25,FAIL,,,0.000,12345.089,12345.089,4.600,0.373\n',
    )
  })

  it('joins several reasons with semicolons', async () => {
    const reasons = [
      { ...failing.reasons[0] },
      { event: null, distance_m: null, what: 'link loss', value: 5.1, limit: 5, text: 'Link loss 5.100 dB > 5.00 dB' },
    ]
    const line = (await summaryOf(viewSettings(), [{ kind: 'trace', row: { ...failing, reasons } }])).split('\n')[1]
    expect(line).toContain('"Event 1 at 2,042.18 m: splice loss 0.412 dB > 0.30 dB; Link loss 5.100 dB > 5.00 dB"')
  })

  it.each([
    { unit: 'km', length: 'Length (km)', attenuation: 'Attenuation (dB/km)', values: ['12.346', '0.365'] },
    { unit: 'mi', length: 'Length (mi)', attenuation: 'Attenuation (dB/mi)', values: ['7.671', '0.587'] },
  ] as const)('gives lengths and attenuations in $unit', async ({ unit, length, attenuation, values }) => {
    const [head, line] = (await summaryOf(viewSettings({ distanceUnit: unit }), [{ kind: 'trace', row: failing }])).split('\n')
    expect([head.split(',')[5], head.split(',')[7]]).toEqual([length, attenuation])
    expect([line.split(',')[5], line.split(',')[7]]).toEqual(values)
  })

  it.each([
    { name: 'an unanalysed pair has no verdict and no event count', entry: { kind: 'pair', a: pairA, b: pairB, analysis: null }, cells: ['', ''] },
    {
      name: 'a pair with an unreadable side gives its error',
      entry: { kind: 'pair', a: failing, b: unreadable, analysis: null },
      cells: ['', 'Unable to read file'],
    },
  ] satisfies { name: string; entry: TableEntry; cells: string[] }[])('$name', async ({ entry, cells }) => {
    const line = (await summaryOf(viewSettings(), [entry])).split('\n')[1].split(',')
    expect(line.slice(13, 15)).toEqual(cells)
    expect(line[9]).toBe('')
  })

  it('writes the header alone for no entries', async () => {
    expect((await summaryOf(viewSettings(), [])).split('\n')).toHaveLength(2)
  })
})

describe('batchEventsCsv', () => {
  it("writes every read trace's shown events with its file first, a pair's A before its B", async () => {
    expect(await eventsOf(viewSettings(), batchEntries, batchRecordOf)).toBe(
      'File,Event#,Distance (m),Type,Loss (dB),Reflectance (dB),Slope (dB/km)\n' +
        '"east, 01.sor",1,2042.183,Found event - reflective,0.123,-45.67,0.350\n' +
        '"east, 01.sor",2,5105.457,End of fibre - non-reflective,0.021,-20.00,\n' +
        'F08.sor,1,2042.183,Found event - reflective,0.412,-45.67,0.350\n' +
        'F08.sor,2,5105.457,End of fibre - non-reflective,0.021,-20.00,\n' +
        'F09-a.sor,1,2042.183,Found event - reflective,0.100,-45.67,0.350\n' +
        'F09-a.sor,2,5105.457,End of fibre - non-reflective,0.021,-20.00,\n' +
        'F09-b.sor,1,2042.183,Found event - reflective,0.200,-45.67,0.350\n' +
        'F09-b.sor,2,5105.457,End of fibre - non-reflective,0.021,-20.00,\n',
    )
  })

  it('follows the display unit and the thresholds', async () => {
    // A reflectance threshold above the launch event's -45.67 dB hides it; the last event stays.
    const settings = viewSettings({ distanceUnit: 'km', reflectanceThresholdDb: -10 })
    expect(await eventsOf(settings, [{ kind: 'trace', row: passing }], batchRecordOf)).toBe(
      'File,Event#,Distance (km),Type,Loss (dB),Reflectance (dB),Slope (dB/km)\n' +
        '"east, 01.sor",2,5.105,End of fibre - non-reflective,0.021,-20.00,\n',
    )
  })

  it('leaves out a trace whose record is missing', async () => {
    expect(await eventsOf(viewSettings(), [{ kind: 'trace', row: passing }], () => null)).toBe(
      'File,Event#,Distance (m),Type,Loss (dB),Reflectance (dB),Slope (dB/km)\n',
    )
  })
})
