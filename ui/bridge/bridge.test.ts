import { afterEach, describe, expect, it, vi } from 'vitest'
import { invoke, openDialog, saveDialog } from '.'
import type { MessageHandler } from './webkit'

function installHandler(name: string, reply: MessageHandler['postMessage']) {
  const postMessage = vi.fn(reply)
  window.webkit = { messageHandlers: { [name]: { postMessage } } }
  return postMessage
}

afterEach(() => {
  delete window.webkit
})

describe('invoke', () => {
  it('posts the command as JSON text and parses the JSON reply', async () => {
    const post = installHandler('command', async () => '{"graph":[[0,1.5]]}')
    await expect(invoke('get_summary', { path: '/t.sor' })).resolves.toEqual({ graph: [[0, 1.5]] })
    expect(post).toHaveBeenCalledWith('{"cmd":"get_summary","args":{"path":"/t.sor"}}')
  })

  it.each([
    { name: 'an Error', failure: new Error('command nope not found'), text: 'command nope not found' },
    { name: 'a plain value', failure: 'Unable to read file', text: 'Unable to read file' },
  ])('rejects with the error text when the native side fails with $name', async ({ failure, text }) => {
    installHandler('command', async () => {
      throw failure
    })
    await expect(invoke('nope', {})).rejects.toBe(text)
  })

  it.each([
    { name: 'without the shell', install: () => {} },
    { name: 'when the reply is missing', install: () => installHandler('command', async () => undefined) },
  ])('rejects with a text $name', async ({ install }) => {
    install()
    await expect(invoke('get_sorfile', { path: '/t.sor' })).rejects.toEqual(expect.any(String))
  })
})

describe('dialogs', () => {
  it.each([
    { reply: 'null', result: null },
    { reply: '"/d/a.sor"', result: '/d/a.sor' },
    { reply: '["/d/a.sor","/d/b.sor"]', result: ['/d/a.sor', '/d/b.sor'] },
  ])('open dialog answering $reply', async ({ reply, result }) => {
    const post = installHandler('dialog', async () => reply)
    const options = { multiple: true, filters: [{ name: 'Bellcore OTDR SOR File', extensions: ['sor'] }] }
    await expect(openDialog(options)).resolves.toEqual(result)
    expect(JSON.parse(post.mock.calls[0][0])).toEqual({ kind: 'open', ...options })
  })

  it('save dialog', async () => {
    const post = installHandler('dialog', async () => '"/d/Span7-report.png"')
    const options = { defaultPath: 'Span7-report.png', filters: [{ name: 'PNG Image', extensions: ['png'] }] }
    await expect(saveDialog(options)).resolves.toBe('/d/Span7-report.png')
    expect(JSON.parse(post.mock.calls[0][0])).toEqual({ kind: 'save', ...options })
  })
})
