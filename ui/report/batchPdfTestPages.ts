// Pages of the batch report for tests: a trace with events, markers and cursors, and the text a
// PDF reader finds on each page of jsPDF's output.
import { inflateSync } from 'node:zlib'
import { fixedParameters, generalParameters, keyEvent, lastKeyEvent, sorRecord, straightTrace, traceSamples } from '../rules/recordFixtures'
import type { SORFile } from '../rules/types'

// 100000 units of 100 ps are 2042.18 m at the fixtures' group index.
export function eventfulRecord(fibreId = 'F-07'): SORFile {
  return sorRecord({
    general_parameters: generalParameters({ cable_id: 'CABLE-1', fiber_id: fibreId }),
    fixed_parameters: fixedParameters({ date_time_stamp: 1700000000 }),
    key_events: {
      number_of_key_events: 3,
      key_events: [
        keyEvent({ event_number: 1, event_loss: 120, event_reflectance: -45000, event_code: '1F9999' }),
        keyEvent({ event_number: 2, event_propogation_time: 50000, marker_location_2: 50000, event_loss: 310 }),
      ],
      last_key_event: lastKeyEvent({
        event_number: 3,
        event_propogation_time: 100000,
        marker_location_2: 100000,
        end_to_end_loss: 1234,
        optical_return_loss: 41500,
      }),
    },
  })
}

export const eventfulSamples = traceSamples(straightTrace(2500, 0, 0.35))

// The drawing operators of each page: the content streams of jsPDF's pages follow one another in
// page order.
export function pageStreams(pdf: ArrayBuffer): string[] {
  const raw = Buffer.from(pdf).toString('latin1')
  return [...raw.matchAll(/\/FlateDecode[^>]*>>\s*stream\r?\n/g)].map((match) => {
    const start = (match.index ?? 0) + match[0].length
    const end = raw.indexOf('endstream', start)
    return inflateSync(Buffer.from(raw.slice(start, end), 'latin1')).toString('latin1')
  })
}

// The text drawn on each page, in drawing order.
export function pageTexts(pdf: ArrayBuffer): string[] {
  return pageStreams(pdf).map((stream) =>
    [...stream.matchAll(/\(((?:\\.|[^\\)])*)\) Tj/g)].map((match) => match[1].replace(/\\(.)/g, '$1')).join('\n'),
  )
}
