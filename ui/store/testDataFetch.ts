// Test support for the app scheme's data bodies: answers the page's data fetches from the same
// table the tests answer `invoke` from, `get_sorfile` for the lean record and `get_summary`'s
// graph for the samples, so a test names a file's native answers once.
import { vi } from 'vitest'
import type { GraphPoint } from '../rules/recordFixtures'

/** A file's native answer to a command: a value, a promise, or a thrown error text. */
export type NativeAnswer = (command: 'get_sorfile' | 'get_summary', path: string) => unknown

// The samples body of a graph with evenly spaced distances from 0: the step, then the levels.
function samplesBody(graph: readonly GraphPoint[]): ArrayBuffer {
  const step = graph.length > 1 ? graph[1][0] : 0
  return Float64Array.from([step, ...graph.map(([, level]) => level)]).buffer
}

async function answerData(answer: NativeAnswer, url: URL): Promise<Response> {
  const path = url.searchParams.get('path') ?? ''
  const isRecord = url.pathname.endsWith('/record')
  try {
    const value = await answer(isRecord ? 'get_sorfile' : 'get_summary', path)
    if (isRecord) return Response.json(value)
    return new Response(samplesBody((value as { graph: GraphPoint[] }).graph))
  } catch (error) {
    return new Response(String(error), { status: 422 })
  }
}

/** Stubs `fetch` so that the data bodies of a path come from `answer`. */
export function answerDataFetches(answer: NativeAnswer): void {
  vi.stubGlobal('fetch', (url: string) => answerData(answer, new URL(url)))
}
