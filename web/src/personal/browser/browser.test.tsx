import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import i18n from '../../i18n';
import { type FakeBridge, installFakeBridge } from '../../bridge/fakeBridge';
import type { BrowserVisit } from '../../bridge/records';
import BrowserScreen from './BrowserScreen';
import { extensionPageUrl } from './extensionPage';
import { groupVisits, siteColor, visitDuration } from './siteGroups';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const visit = (url: string, ts: number, duration_s: number, browser: string | null = 'Chrome'): BrowserVisit => ({
  url,
  ts,
  duration_s,
  browser,
  page_title: null,
});

describe('site groups', () => {
  it('joins www and bare hosts, keeps unparsable addresses whole, and puts the newest first on a tie', () => {
    const groups = groupVisits([
      visit('https://b.example/x', 500, 120, null),
      visit('https://www.a.example/', 400, 30),
      visit('not a url', 300, 5),
      visit('https://a.example/y', 200, 45),
      visit('https://c.example/', 100, 120, 'Firefox'),
      visit('https://b.example/z', 50, 0, 'Edge'),
    ]);
    expect(groups).toEqual([
      { site: 'b.example', total: 120, first: 50, browser: 'Edge' },
      { site: 'c.example', total: 120, first: 100, browser: 'Firefox' },
      { site: 'a.example', total: 75, first: 200, browser: 'Chrome' },
      { site: 'not a url', total: 5, first: 300, browser: 'Chrome' },
    ]);
  });

  it.each([
    [3600, '1h 0m'],
    [75, '1m'],
    [59, '59s'],
  ])('%d s reads %s', (s, text) => expect(visitDuration(s)).toBe(text));

  it('colours a site by its hash', () => {
    expect([siteColor('a'), siteColor('b')]).toEqual(['var(--data-mint)', 'var(--data-sky)']);
  });

  it('opens only an https extension page', () => {
    expect(extensionPageUrl('https://example.com/extension')).toBe('https://example.com/extension');
    expect(extensionPageUrl('http://example.com/extension')).toBeUndefined();
    expect(extensionPageUrl('javascript:alert(1)')).toBeUndefined();
    expect(extensionPageUrl(undefined)).toBeUndefined();
  });
});

describe('BrowserScreen', { timeout: 20_000 }, () => {
  let host: HTMLElement;
  let root: Root;
  let fake: FakeBridge;

  beforeEach(async () => {
    fake = installFakeBridge({ browser_visits: () => [], browser_link: () => ({ port: 43110, token_active: true }) });
    host = document.body.appendChild(document.createElement('div'));
    root = createRoot(host);
    await act(async () => i18n.changeLanguage('en'));
  });

  afterEach(() => {
    act(() => root.unmount());
    host.remove();
  });

  const text = () => host.textContent ?? '';

  it('without automation rows offers the extension in personal mode', async () => {
    fake.handlers.native_browser_status = () => null;
    await act(async () =>
      root.render(<BrowserScreen nativeEnabled onNativeChange={async () => true} />),
    );
    expect(host.querySelector('[role="switch"]')).toBeNull();
    expect(text()).toContain('Waiting for the extension… (listening on port 43110)');
  });

  it('says a workspace that requires Chrome URLs is unsupported, with no Allow button', async () => {
    fake.handlers.native_browser_status = () => null;
    await act(async () =>
      root.render(
        <BrowserScreen nativeEnabled={false} onNativeChange={async () => true} workspaceTracking workspaceBrowserEnabled />,
      ),
    );
    expect(text()).toContain('This workspace requires Chrome URL tracking, which Vemto doesn’t offer on Linux.');
    expect(host.querySelectorAll('button')).toHaveLength(0);
    expect(host.querySelector('[role="status"]')!.textContent).toBe('');
    expect(fake.count('browser_link')).toBe(0);
  });

  it('runs one action at a time: a focus during a save starts no check', async () => {
    fake.handlers.native_browser_status = () => [{ key: 'chrome', label: 'Google Chrome', status: 'needs_permission' }];
    let finishSave!: (ok: boolean) => void;
    const onNativeChange = () => new Promise<boolean>((resolve) => (finishSave = resolve));
    await act(async () => root.render(<BrowserScreen nativeEnabled={false} onNativeChange={onNativeChange} />));
    const toggle = host.querySelector('[role="switch"]') as HTMLButtonElement;
    expect(toggle.disabled).toBe(false);
    await act(async () => toggle.click());
    expect(text()).toContain('Saving tracking preference…');
    await act(async () => window.dispatchEvent(new Event('focus')));
    expect(fake.count('native_browser_status')).toBe(1);
    await act(async () => finishSave(false));
    expect(text()).toContain('Couldn’t save the tracking preference. Try again.');
  });

  it('asks for visits every 3 s, as its badge says', async () => {
    vi.useFakeTimers({ toFake: ['setInterval', 'clearInterval'] });
    fake.handlers.native_browser_status = () => null;
    await act(async () => root.render(<BrowserScreen nativeEnabled={false} onNativeChange={async () => true} />));
    expect(fake.count('browser_visits')).toBe(1);
    await act(async () => vi.advanceTimersByTime(3000));
    expect(fake.count('browser_visits')).toBe(2);
    vi.useRealTimers();
  });

  it('keeps the switch off until the first status answer', async () => {
    fake.handlers.native_browser_status = () => new Promise(() => undefined);
    await act(async () => root.render(<BrowserScreen nativeEnabled={false} onNativeChange={async () => true} />));
    expect(host.querySelector('[role="switch"]')).toBeNull();
    expect(text()).toContain('Track web pages');
  });
});
