// Markers as the view builds them: the pending marker behind the new-marker form, the saved
// marker it becomes, and the texts the list and the chart show for a marker.
import type { Marker } from '../rules/types'
import { hasText } from '../rules/text'

export interface PendingMarker {
  distance_m: number
  tag: string
  note: string
}

export const defaultMarkerTag = 'marker'

export function newPendingMarker(distanceMetres: number): PendingMarker {
  return { distance_m: distanceMetres, tag: '', note: '' }
}

// The sidecar keeps whole seconds since the epoch, never milliseconds.
export function markerFromPending(pending: PendingMarker, nowMs: number): Marker {
  return {
    distance_m: pending.distance_m,
    tag: hasText(pending.tag) ? pending.tag : defaultMarkerTag,
    note: pending.note,
    created_at: Math.floor(nowMs / 1000),
  }
}

// A tag emptied in the list stays empty in the store; only the chart falls back to a name.
export function markerLineName(marker: Marker): string {
  return hasText(marker.tag) ? marker.tag : defaultMarkerTag
}

// Two markers saved in the same second share created_at, so the position keeps keys unique.
export function markerRowKey(marker: Marker, position: number): string {
  return `${marker.created_at}-${position}`
}
