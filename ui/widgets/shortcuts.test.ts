import { describe, expect, it } from 'vitest'
import { shortcutFor, type KeyPress } from './shortcuts'

describe('shortcutFor', () => {
  const press = (key: string, held: Partial<KeyPress> = {}): KeyPress => ({
    key,
    ctrlKey: false,
    shiftKey: false,
    altKey: false,
    metaKey: false,
    repeat: false,
    inTextEntry: false,
    ...held,
  })

  it.each([
    { name: 'Ctrl+P prints', press: press('p', { ctrlKey: true }), shortcut: 'print' },
    { name: 'with Caps Lock on too', press: press('P', { ctrlKey: true }), shortcut: 'print' },
    { name: 'and from a text entry, which has no use for it', press: press('p', { ctrlKey: true, inTextEntry: true }), shortcut: 'print' },
    { name: 'but not held down, which would stack up dialogs', press: press('p', { ctrlKey: true, repeat: true }), shortcut: null },
    { name: 'nor with Shift', press: press('P', { ctrlKey: true, shiftKey: true }), shortcut: null },
    { name: 'Ctrl+O still opens files', press: press('o', { ctrlKey: true }), shortcut: 'openFiles' },
    { name: 'but not from a text entry', press: press('o', { ctrlKey: true, inTextEntry: true }), shortcut: null },
  ] as const)('$name', ({ press: keys, shortcut }) => {
    expect(shortcutFor(keys)).toBe(shortcut)
  })
})
