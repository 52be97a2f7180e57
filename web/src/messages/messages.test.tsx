import { act } from 'react';
import type { Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { mountRoot, unmountRoot } from '../testing/mount';
import { type FakeBridge, installFakeBridge } from '../bridge/fakeBridge';
import { DAY_MS, closedEntry, readRecord } from './displayRecord';
import MessageHost from './MessageHost';
import type { ServiceMessage } from './types';

let host: HTMLElement;
let root: Root;
let fake: FakeBridge;
const T0 = Date.UTC(2026, 11, 16, 10, 0, 0);
const USER = 'ana@example.com';

const plain = (patch: Partial<ServiceMessage> = {}): ServiceMessage => ({
  id: 'm1',
  kind: 'announcement',
  title: 'Hello',
  body: 'First\nline\n\n\nSecond',
  repeat_days: 3,
  ...patch,
});

beforeEach(async () => {
  vi.useFakeTimers({ now: T0, toFake: ['Date'] });
  window.localStorage.clear();
  fake = installFakeBridge();
  vi.spyOn(console, 'info').mockImplementation(() => undefined);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  ({ host, root } = await mountRoot());
});

afterEach(() => {
  unmountRoot({ host, root });
  vi.useRealTimers();
  vi.restoreAllMocks();
});

async function mount(user: string | null, version = '1.7.22') {
  await act(async () => root.render(<MessageHost user={user} version={version} />));
  await act(async () => vi.dynamicImportSettled());
}
const focus = () => act(async () => window.dispatchEvent(new Event('focus')));
const at = (ms: number) => vi.setSystemTime(T0 + ms);
const button = (name: string) =>
  [...host.querySelectorAll('button')].find((b) => b.textContent === name || b.getAttribute('aria-label') === name)!;
const dialogTitle = () => host.querySelector('.msg-title')?.textContent ?? null;
const events = () => fake.calls.filter((c) => c.cmd === 'message_event').map((c) => [c.args.id, c.args.event]);

describe('Display record', () => {
  it.each([
    ['later', 3, { nextAt: T0 + DAY_MS }],
    ['dismissed', 3, { nextAt: T0 + 3 * DAY_MS }],
    ['cta', 0, { done: true }],
    ['dismissed', -1, { done: true }],
    ['submitted', 5, { done: true }],
    ['dismissed', '3', { done: true }],
    ['dismissed', null, { done: true }],
    ['dismissed', Number.NaN, { done: true }],
  ] as const)('MessageRecord.Close %s with repeat_days %o', (result, days, expected) => {
    expect(closedEntry({}, result, days, T0)).toEqual(expected);
  });
});

describe('MessageHost', () => {
  it('MessageHost.FirstStartStoresTheVersionAndGoesOnToMessages', async () => {
    fake.handlers.messages_fetch = () => ({ messages: [plain()] });
    await mount(USER, '1.7.10');
    expect(localStorage.getItem('vemto.whatsNewSeen')).toBe('1.7.10');
    expect(dialogTitle()).toBe('Hello');
    expect(fake.calls.find((c) => c.cmd === 'messages_fetch')!.args).toEqual({ platform: 'linux', version: '1.7.10', locale: 'en' });
    expect([...host.querySelectorAll('.msg-body')].map((p) => p.textContent)).toEqual(['First\nline', 'Second']);
    expect(events()).toEqual([['m1', 'shown']]);
  });

  it('MessageHost.AnUpdateShowsItsNotesOnceAndMovingBackShowsThoseNotes', async () => {
    localStorage.setItem('vemto.whatsNewSeen', '1.7.3');
    await mount(null, '1.7.10');
    expect(dialogTitle()).toBe("What's new in version 1.7.10");
    await act(async () => button('Got it').click());
    expect(events()).toEqual([
      ['whatsnew-1.7.10', 'shown'],
      ['whatsnew-1.7.10', 'dismissed'],
    ]);
    await focus();
    expect(dialogTitle()).toBeNull();
    await mount(null, '1.7.22');
    expect(dialogTitle()).toBeNull();
    expect(localStorage.getItem('vemto.whatsNewSeen')).toBe('1.7.22');
    await mount(null, '1.7.3');
    expect(dialogTitle()).toBe("What's new in version 1.7.3");
    expect(fake.count('messages_fetch')).toBe(0);
  });

  it('MessageHost.FetchesAreSpacedAndShownMessagesHourly', async () => {
    localStorage.setItem('vemto.whatsNewSeen', '1.7.22');
    fake.handlers.messages_fetch = () => ({ messages: [] });
    await mount(USER);
    at(10_000);
    await focus();
    await act(async () => fake.emit('app-focused'));
    expect(fake.count('messages_fetch')).toBe(1);
    at(31_000);
    fake.handlers.messages_fetch = () => ({ messages: [plain({ repeat_days: 0 }), plain({ id: 'm2', title: 'Two' })] });
    await focus();
    expect(dialogTitle()).toBe('Hello');
    await act(async () => button('Got it').click());
    expect(readRecord(USER)).toEqual({ lastShownAt: T0 + 31_000, msgs: { m1: { done: true } } });
    at(31_000 + 3_599_000);
    await focus();
    expect(fake.count('messages_fetch')).toBe(2);
    at(31_000 + 3_600_000);
    await focus();
    expect(dialogTitle()).toBe('Two');
    await act(async () => button('Remind me later').click());
    expect(readRecord(USER).msgs.m2).toEqual({ nextAt: T0 + 31_000 + 3_600_000 + DAY_MS });
  });

  it('MessageHost.PlainHttpPicturesAndLinksAreNotUsed', async () => {
    localStorage.setItem('vemto.whatsNewSeen', '1.7.22');
    fake.handlers.messages_fetch = () => ({
      messages: [plain({ image: 'http://img.example/a.png', cta_url: 'http://example.com', cta_label: 'Open' })],
    });
    await mount(USER);
    expect(host.querySelector('img')).toBeNull();
    expect(button('Open')).toBeUndefined();
    expect(button('Got it')).toBeDefined();
    await act(async () => root.render(null));
    localStorage.clear();
    localStorage.setItem('vemto.whatsNewSeen', '1.7.22');
    fake.handlers.messages_fetch = () => ({
      messages: [plain({ image: 'https://img.example/a.png', cta_url: 'https://example.com/x', cta_label: 'Open' })],
    });
    await mount(USER);
    expect(host.querySelector('img')?.getAttribute('src')).toBe('https://img.example/a.png');
    await act(async () => button('Open').click());
    expect(fake.calls.find((c) => c.cmd === 'plugin:opener|open_url')?.args).toEqual({ url: 'https://example.com/x' });
    expect(events().at(-1)).toEqual(['m1', 'cta']);
  });

  it('MessageHost.SurveyNeedsItsRequiredAnswersAndSendsZero', async () => {
    localStorage.setItem('vemto.whatsNewSeen', '1.7.22');
    fake.handlers.messages_fetch = () => ({
      messages: [
        plain({
          kind: 'survey',
          fields: [
            { id: 'tools', label: 'Tools', type: 'checkbox', required: true, options: [{ value: 'a', label: 'A' }, { value: 'b', label: 'B' }] },
            { id: 'nps', label: 'Recommend?', type: 'nps', required: true },
            { id: 'stars', label: 'Stars', type: 'rating' },
          ],
        }),
      ],
    });
    fake.handlers.message_respond = () => null;
    await mount(USER);
    await act(async () => button('Submit').click());
    expect(host.querySelector('[role=alert]')?.textContent).toBe('Please answer the required questions.');
    const boxes = host.querySelectorAll<HTMLInputElement>('input[type=checkbox]');
    await act(async () => boxes[1].click());
    await act(async () => boxes[0].click());
    await act(async () => boxes[1].click());
    await act(async () => button('0').click());
    const stars = host.querySelectorAll('.msg-scale')[1].querySelectorAll('button');
    await act(async () => stars[2].click());
    expect([...stars].map((s) => s.classList.contains('is-on'))).toEqual([true, true, true, false, false]);
    await act(async () => button('Submit').click());
    expect(fake.calls.find((c) => c.cmd === 'message_respond')!.args.answers).toEqual({ tools: ['a'], nps: 0, stars: 3 });
    expect(dialogTitle()).toBe('Thanks for your feedback!');
    await act(async () => document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' })));
    expect(readRecord(USER).msgs.m1).toEqual({ done: true });
    expect(events().at(-1)).toEqual(['m1', 'submitted']);
  });

  it('MessageHost.TwoAccountsKeepSeparateRecords', async () => {
    localStorage.setItem('vemto.whatsNewSeen', '1.7.22');
    fake.handlers.messages_fetch = () => ({ messages: [plain()] });
    await mount(USER);
    await act(async () => button('Got it').click());
    at(31_000);
    await mount('bo@example.com');
    expect(dialogTitle()).toBe('Hello');
    expect(readRecord(USER).msgs.m1).toEqual({ nextAt: T0 + 3 * DAY_MS });
    expect(readRecord('bo@example.com')).toEqual({ lastShownAt: T0 + 31_000, msgs: {} });
  });
});
