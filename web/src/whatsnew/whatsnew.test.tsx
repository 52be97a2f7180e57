import { act } from 'react';
import type { Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { mountRoot, unmountRoot } from '../testing/mount';
import { type FakeBridge, installFakeBridge } from '../bridge/fakeBridge';
import { adoptPageMemory, PageMemoryOwner } from '../bridge/pageMemory';
import { LANGUAGE_CODES } from '../i18n';
import { formatFeedbackTime } from './MyFeedbackList';
import { releaseNotes, releaseNotesFor, sortReleaseVersions } from '../i18n/releaseNotes';
import WhatsNewScreen from './WhatsNewScreen';

let host: HTMLElement;
let root: Root;
let fake: FakeBridge;

beforeEach(async () => {
  fake = installFakeBridge();
  vi.spyOn(console, 'info').mockImplementation(() => undefined);
  vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  ({ host, root } = await mountRoot());
});

afterEach(() => {
  unmountRoot({ host, root });
  vi.restoreAllMocks();
});

const show = (props: Partial<Parameters<typeof WhatsNewScreen>[0]> = {}) =>
  act(async () =>
    root.render(<WhatsNewScreen version="1.7.22" email="" signedIn={false} onRepliesSeen={() => undefined} {...props} />),
  );
const button = (name: string) => [...host.querySelectorAll('button')].find((b) => b.textContent === name)!;
const textarea = () => host.querySelector('textarea')!;
function type(el: HTMLTextAreaElement | HTMLInputElement, value: string) {
  const setter = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(el), 'value')!.set!;
  setter.call(el, value);
  el.dispatchEvent(new Event('input', { bubbles: true }));
}

describe('Release notes', () => {
  it('ReleaseNotes.SortNewestFirstByNumberedParts', () => {
    expect(sortReleaseVersions()).toEqual(['1.7.10', '1.7.3', '1.7.1', '1.7.0', '1.6.0', '1.5.1']);
    expect(sortReleaseVersions({ 'x.2': { en: [] }, '0.2': { en: [] }, '1.0.0-beta': { en: [] }, '1': { en: [] } })).toEqual([
      '1',
      '1.0.0-beta',
      'x.2',
      '0.2',
    ]);
  });

  it('ReleaseNotes.SevenLanguagesHaveTheSameItemsAndRussianAndUzbekShowEnglish', () => {
    for (const [version, byLanguage] of Object.entries(releaseNotes)) {
      const own = LANGUAGE_CODES.filter((code) => code !== 'ru' && code !== 'uz');
      for (const code of own) expect([version, code, byLanguage[code]?.length]).toEqual([version, code, byLanguage.en.length]);
      for (const code of ['ru', 'uz']) expect(releaseNotesFor(version, code)).toBe(byLanguage.en);
    }
    expect(releaseNotesFor('1.7.10', 'ru')).toEqual([
      'Fixed a damaged screenshot being re-sent over and over in the background, wasting battery and data',
    ]);
    expect(releaseNotesFor('1.7.1', 'uz')).toEqual([
      'Create a task without a project — pick “No project” in the new task window',
      'Fixed a project you just created not showing up on the Tasks screen',
    ]);
  });

  it('ReleaseNotes.TimesThatDoNotParseStayAsReceived', () => {
    expect(formatFeedbackTime('yesterday', 'en')).toBe('yesterday');
    expect(formatFeedbackTime('2026-03-04T10:05:00Z', 'en')).toMatch(/Mar/);
  });
});

describe('WhatsNewScreen', () => {
  it('WhatsNew.NoInstalledBadgeForAVersionWithoutNotes', async () => {
    await show();
    expect(host.querySelectorAll('.vm-whatsnew__installed')).toHaveLength(0);
    await show({ version: '1.7.3' });
    expect(host.querySelector('.vm-whatsnew__installed')?.closest('[data-version]')?.getAttribute('data-version')).toBe('1.7.3');
  });

  it('WhatsNew.ABlankMessageSendsNothing', async () => {
    await show();
    type(textarea(), '   ');
    await act(async () => button('Send feedback').click());
    expect(host.querySelector('[role=alert]')?.textContent).toBe('Please write a message first.');
    expect(fake.count('feedback_submit')).toBe(0);
  });

  it('WhatsNew.SendsOnceWhileSendingAndKeepsTextOnFailure', async () => {
    let answer!: (v: null) => void;
    fake.handlers.feedback_submit = () => new Promise((resolve) => (answer = resolve));
    await show({ email: 'ana@example.com' });
    type(textarea(), '  It crashed \n');
    await act(async () => button('Send feedback').click());
    expect(button('Sending…').disabled).toBe(true);
    await act(async () => button('Sending…').click());
    expect(fake.count('feedback_submit')).toBe(1);
    expect(fake.calls.find((c) => c.cmd === 'feedback_submit')!.args).toEqual({
      kind: 'idea',
      message: 'It crashed',
      email: 'ana@example.com',
      platform: 'linux',
      version: '1.7.22',
      locale: 'en',
    });
    await act(async () => answer(null));
    expect(host.querySelector('[role=status]')?.textContent).toContain('Thanks');
    expect(fake.count('track_event')).toBe(1);

    fake.handlers.feedback_submit = () => Promise.reject('network error: refused');
    await act(async () => button('Send another').click());
    type(textarea(), 'again');
    await act(async () => button('Send feedback').click());
    expect(host.querySelector('[role=alert]')?.textContent).toBe("Couldn't send. Check your connection and try again.");
    expect(textarea().value).toBe('again');
  });

  it('WhatsNew.ADraftOutlivesThePageButNotLeavingTheScreenOrAnotherIdentity', async () => {
    // The process's memory as a page built again reads it.
    let memory: Record<string, unknown> = {};
    fake.handlers.page_memory_put = ({ name, value }) => {
      memory = { ...memory };
      if (value === null) delete memory[name];
      else memory[name] = value;
      return null;
    };
    adoptPageMemory({});
    const screen = (owner: string) =>
      act(async () =>
        root.render(
          <PageMemoryOwner.Provider value={owner}>
            <WhatsNewScreen version="1.7.22" email="ana@example.com" signedIn={false} onRepliesSeen={() => undefined} />
          </PageMemoryOwner.Provider>,
        ),
      );
    // The window closes (the page is hidden), and later a new page is built: the old one's
    // document is gone without unmounting anything.
    const rebuild = async (owner: string) => {
      Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
      document.dispatchEvent(new Event('visibilitychange'));
      Object.defineProperty(document, 'visibilityState', { value: 'visible', configurable: true });
      const kept = memory;
      const old = host;
      ({ host, root } = await mountRoot());
      old.remove();
      adoptPageMemory(kept);
      await screen(owner);
    };

    await screen('u1/b1');
    await act(async () => button('Question').click());
    type(textarea(), 'Half a thought');
    type(host.querySelector('input[type=email]')!, 'ana@work.example');
    await rebuild('u1/b1');
    expect(button('Question').getAttribute('aria-pressed')).toBe('true');
    expect(textarea().value).toBe('Half a thought');
    expect(host.querySelector<HTMLInputElement>('input[type=email]')!.value).toBe('ana@work.example');

    await rebuild('u2/b1');
    expect(textarea().value).toBe('');

    type(textarea(), 'Left behind');
    await act(async () => root.render(<p>another screen</p>));
    await rebuild('u2/b1');
    expect(textarea().value).toBe('');
  });

  it('WhatsNew.UnreadRepliesAreMarkedSeenAtOnce', async () => {
    const seen = vi.fn();
    fake.handlers.feedback_mine = () => ({
      unread: 1,
      feedback: [{ id: 'f1', kind: 'bug', message: 'a\nb', created_at: 'x', unread: true, reply: '<b>hi</b>', replied_at: 'y' }],
    });
    fake.handlers.feedback_seen = () => new Promise(() => undefined);
    await show({ signedIn: true, onRepliesSeen: seen });
    expect(seen).toHaveBeenCalledTimes(1);
    expect(fake.count('feedback_seen')).toBe(1);
    expect(host.querySelector('.vm-myfb__reply p')?.textContent).toBe('<b>hi</b>');
    expect(host.querySelector('.vm-myfb__reply b')).toBeNull();
  });

  it('WhatsNew.AnAnswerWithoutAListShowsNothingAndMarksNothing', async () => {
    fake.handlers.feedback_mine = () => ({ unread: 0 });
    await show({ signedIn: true });
    expect(host.querySelector('.vm-myfb')).toBeNull();
    expect(fake.count('feedback_seen')).toBe(0);
    await show({ signedIn: false });
  });
});
