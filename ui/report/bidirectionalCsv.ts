// The "Both directions" view as CSV: the aligned events, then the link figures, then the
// sections between events, each table under its own header row and parted by an empty line.
// Numbers are plain (a point, no grouping) with the decimals of the events CSV; distances in the
// display unit; an absent figure is an empty cell, and so is the result of what was not judged.
// The events' last columns say where each figure comes from: each side's own position before
// they were averaged, whether a loss is the instrument's or measured on the trace, and why an
// event is one-way.
import { lossSource, seenFromWords, type BidirectionalResult } from '../rules/bidirectional'
import type { ViewSettings } from '../rules/settings'
import { baseName } from '../rules/text'
import { attenuationUnitLabel, convertAttenuation, convertDistance } from '../rules/units'
import { verdictText, type VerdictWord } from '../rules/verdict'
import { csvLine, plainFixed, type CsvField } from './csv'

function verdict(word: VerdictWord | null): string | null {
  return word == null ? null : verdictText(word)
}

export function bidirectionalCsv(
  settings: Pick<ViewSettings, 'distanceUnit'>,
  pathA: string,
  pathB: string,
  result: BidirectionalResult,
): string {
  const unit = settings.distanceUnit
  const distance = (metres: number | null | undefined) => (metres == null ? null : plainFixed(convertDistance(metres, unit), 3))
  const attenuation = (dbPerKm: number | null) => (dbPerKm == null ? null : plainFixed(convertAttenuation(dbPerKm, unit), 3))
  const slopeUnit = attenuationUnitLabel(unit)
  const link = result.link

  const events: CsvField[][] = [
    [
      `Position (${unit})`,
      'Event',
      'Seen from',
      'A→B loss (dB)',
      'B→A loss (dB)',
      'Average loss (dB)',
      'A→B reflectance (dB)',
      'B→A reflectance (dB)',
      'Result',
      `A→B position (${unit})`,
      `B→A position (${unit})`,
      'A→B loss source',
      'B→A loss source',
      'Why one-way',
    ],
    ...result.events.map((event) => [
      distance(event.position_m),
      event.kind,
      seenFromWords(event.seen_from),
      plainFixed(event.loss_a_to_b_db, 3),
      plainFixed(event.loss_b_to_a_db, 3),
      plainFixed(event.loss_average_db, 3),
      plainFixed(event.reflectance_a_to_b_db, 2),
      plainFixed(event.reflectance_b_to_a_db, 2),
      verdict(event.verdict),
      distance(event.position_a_to_b_m),
      distance(event.position_b_to_a_m),
      lossSource(event, 'a_to_b'),
      lossSource(event, 'b_to_a'),
      event.unmeasured_reason ?? null,
    ]),
  ]
  const figures: CsvField[][] = [
    ['Link', 'Value'],
    ['Trace A', baseName(pathA)],
    ['Trace B', baseName(pathB)],
    [`Length A→B (${unit})`, distance(link.length_a_to_b_m)],
    [`Length B→A (${unit})`, distance(link.length_b_to_a_m)],
    [`Length difference (${unit})`, distance(link.length_difference_m)],
    ['End-to-end loss A→B (dB)', plainFixed(link.end_to_end_loss_a_to_b_db, 3)],
    ['End-to-end loss B→A (dB)', plainFixed(link.end_to_end_loss_b_to_a_db, 3)],
    ['End-to-end loss average (dB)', plainFixed(link.end_to_end_loss_average_db, 3)],
    ['Optical return loss A→B (dB)', plainFixed(link.optical_return_loss_a_to_b_db, 2)],
    ['Optical return loss B→A (dB)', plainFixed(link.optical_return_loss_b_to_a_db, 2)],
    ['Result', verdict(link.verdict)],
  ]
  const sections: CsvField[][] = [
    [
      `From (${unit})`,
      `To (${unit})`,
      `A→B attenuation (${slopeUnit})`,
      `B→A attenuation (${slopeUnit})`,
      `Average attenuation (${slopeUnit})`,
    ],
    ...link.sections.map((section) => [
      distance(section.from_m),
      distance(section.to_m),
      attenuation(section.attenuation_a_to_b_db_per_km),
      attenuation(section.attenuation_b_to_a_db_per_km),
      attenuation(section.attenuation_average_db_per_km),
    ]),
  ]
  return [events, figures, sections].map((table) => table.map(csvLine).join('\n') + '\n').join('\n')
}
