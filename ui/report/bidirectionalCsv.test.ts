import { describe, expect, it } from 'vitest'
import { bidirectionalReply, instrumentOnlyReply, measuredOnTraceReply } from '../rules/bidirectionalFixtures'
import { viewSettings } from '../rules/recordFixtures'
import { bidirectionalCsv } from './bidirectionalCsv'

describe('bidirectionalCsv', () => {
  it('writes the events, the link figures and the sections, each under its header, absent figures empty', () => {
    expect(bidirectionalCsv(viewSettings(), '/f/east.sor', 'C:\\f\\west, 2.sor', bidirectionalReply())).toBe(
      'Position (m),Event,Seen from,A→B loss (dB),B→A loss (dB),Average loss (dB),A→B reflectance (dB),B→A reflectance (dB),Result,' +
        'A→B position (m),B→A position (m),A→B loss source,B→A loss source,Why one-way\n' +
        '0.000,Found event - reflective,both,0.500,0.300,0.400,-50.50,-48.25,pass,0.000,0.000,instrument,instrument,\n' +
        '4000.024,Found event - non-reflective,both,0.450,-0.050,0.200,,,pass,3998.024,4002.024,instrument,instrument,\n' +
        '7250.500,Found event - non-reflective,B→A only,,0.412,,,,FAIL,,7250.500,,instrument,\n' +
        '12345.678,End of fibre - reflective,both,0.000,0.000,0.000,-40.00,-41.50,,12345.678,12345.678,instrument,instrument,\n' +
        '\n' +
        'Link,Value\n' +
        'Trace A,east.sor\n' +
        'Trace B,"west, 2.sor"\n' +
        'Length A→B (m),12345.678\n' +
        'Length B→A (m),12344.500\n' +
        'Length difference (m),1.178\n' +
        'End-to-end loss A→B (dB),4.500\n' +
        'End-to-end loss B→A (dB),4.700\n' +
        'End-to-end loss average (dB),4.600\n' +
        'Optical return loss A→B (dB),32.15\n' +
        'Optical return loss B→A (dB),\n' +
        'Result,FAIL\n' +
        '\n' +
        'From (m),To (m),A→B attenuation (dB/km),B→A attenuation (dB/km),Average attenuation (dB/km)\n' +
        '0.000,4000.024,0.350,0.330,0.340\n' +
        '4000.024,7250.500,,0.360,\n',
    )
  })

  it('says which losses were measured on the trace and why an event is one-way; a reply without sources has the instruments\' figures', () => {
    const eventLines = (reply: ReturnType<typeof bidirectionalReply>) =>
      bidirectionalCsv(viewSettings(), '/a.sor', '/b.sor', reply).split('\n\n')[0].split('\n').slice(1)
    expect(eventLines(measuredOnTraceReply()).slice(2, 4)).toEqual([
      '7250.500,Found event - non-reflective,B→A only,0.388,0.412,0.400,,,FAIL,,7250.500,trace,instrument,',
      "9870.250,Found event - non-reflective,A→B only,0.120,,,,,pass,9870.250,,instrument,,B's trace is in its noise there",
    ])
    expect(eventLines(instrumentOnlyReply()).map((line) => line.split(',').slice(9))).toEqual([
      ['', '', 'instrument', 'instrument', ''],
      ['', '', 'instrument', 'instrument', ''],
      ['', '', '', 'instrument', ''],
      ['', '', 'instrument', 'instrument', ''],
    ])
  })

  it('writes distances and attenuations in the display unit, never grouped', () => {
    const lines = bidirectionalCsv(viewSettings({ distanceUnit: 'mi' }), '/a.sor', '/b.sor', bidirectionalReply()).split('\n')
    expect(lines[0].split(',')[0]).toBe('Position (mi)')
    expect(lines[4].split(',')[0]).toBe('7.671')
    expect(lines.at(-4)).toBe('From (mi),To (mi),A→B attenuation (dB/mi),B→A attenuation (dB/mi),Average attenuation (dB/mi)')
    expect(lines.at(-3)).toBe('0.000,2.485,0.563,0.531,0.547')
  })

  it('writes only the headers and link figures when no event was aligned', () => {
    const reply = { ...bidirectionalReply(), events: [] }
    reply.link = { ...reply.link, sections: [] }
    const tables = bidirectionalCsv(viewSettings(), '/a.sor', '/b.sor', reply).split('\n\n')
    expect(tables.map((table) => table.split('\n').length)).toEqual([1, 12, 2])
  })
})
