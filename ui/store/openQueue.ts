// Files read a few at a time, in the order they were asked for, and how far the batch has come.

/** How far the files asked for while others were still opening have come. */
export interface OpenProgress {
  done: number
  total: number
}

interface Request {
  path: string
  /** False once the file was closed or asked for again after this request. */
  isWanted: () => boolean
}

export interface OpenQueue {
  /** Reads `path` when its turn comes, unless it is no longer wanted by then. */
  add(path: string, isWanted: () => boolean): void
  /** Takes a closed file out of the batch's count; its request is skipped or its reply dropped. */
  drop(path: string): void
}

/**
 * A queue that runs at most `limit` reads at once. A batch is every file asked for while others
 * were still being read; `report` hears its progress after each change, and null once it is done.
 */
export function createOpenQueue(
  limit: number,
  read: (path: string) => Promise<void>,
  report: (progress: OpenProgress | null) => void,
): OpenQueue {
  const waiting: Request[] = []
  const unfinished = new Set<string>()
  let batchSize = 0
  let reading = 0

  function reportProgress() {
    report(unfinished.size === 0 ? null : { done: batchSize - unfinished.size, total: batchSize })
  }

  function startWaiting() {
    while (reading < limit && waiting.length > 0) {
      const request = waiting.shift() as Request
      if (request.isWanted()) start(request)
    }
  }

  function start(request: Request) {
    reading += 1
    read(request.path).finally(() => {
      reading -= 1
      if (request.isWanted() && unfinished.delete(request.path)) reportProgress()
      startWaiting()
    })
  }

  return {
    add(path, isWanted) {
      if (unfinished.size === 0) batchSize = 0
      if (!unfinished.has(path)) {
        unfinished.add(path)
        batchSize += 1
      }
      reportProgress()
      waiting.push({ path, isWanted })
      startWaiting()
    },
    drop(path) {
      if (!unfinished.delete(path)) return
      batchSize -= 1
      reportProgress()
    },
  }
}
