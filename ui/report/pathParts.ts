/** A path cut after each '/', where a long path may break onto its next line: "/a/b.pdf" → ["/", "a/", "b.pdf"]. */
export function pathParts(path: string): string[] {
  return path.match(/[^/]*(?:\/|$)/g)?.filter((part) => part !== '') ?? []
}

/** Files listed under their folder, folders in the order their first file comes. */
export interface FolderFiles {
  /** The folder with its closing '/', or '' for a bare name. */
  folder: string
  names: string[]
}

/** "/out/a.pdf", "/out/a.csv" → one folder "/out/" with "a.pdf" and "a.csv": a batch's files said once where they went. */
export function filesByFolder(paths: readonly string[]): FolderFiles[] {
  const folders = new Map<string, string[]>()
  for (const path of paths) {
    const cut = path.lastIndexOf('/') + 1
    const folder = path.slice(0, cut)
    folders.set(folder, [...(folders.get(folder) ?? []), path.slice(cut)])
  }
  return [...folders].map(([folder, names]) => ({ folder, names }))
}
