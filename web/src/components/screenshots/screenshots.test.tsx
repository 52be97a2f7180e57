import { act } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { ScreenshotMetaRow } from '../../bridge/records';
import { click, type Mounted, mount, settle } from '../../testing/render';
import { ScreenshotReport } from './ScreenshotReport';
import { loadScreenshotData, safeImageSrc } from './screenshotData';

const PNG = 'data:image/png;base64,iVBORw0KGgo=';
const shot = (i: number): ScreenshotMetaRow => ({
  client_uuid: `uuid-${i}`,
  ts: 1_700_000_000 + i,
  byte_size: 2048,
  width: 1280,
  height: 800,
  display_id: 1,
});

describe('safeImageSrc', () => {
  it.each([
    [PNG, PNG],
    ['data:image/WEBP;base64,UklGRg==', 'data:image/webp;base64,UklGRg=='],
    ['data:image/jpeg;base64,/9j/', 'data:image/jpeg;base64,/9j/'],
    ['data:image/svg+xml;base64,PHN2Zz4=', null],
    ['data:text/html;base64,PGI+', null],
    ['data:image/png");background:url(x);base64,AAAA', null],
    ['data:image/png; charset=x;base64,AAAA', null],
    ['data:image/png;base64,AA AA', null],
    [42, null],
  ])('%s draws as %s', (answer, src) => expect(safeImageSrc(answer)).toBe(src));
});

let m: Mounted;
let observed: { el: Element; fire: () => void }[];

beforeEach(async () => {
  observed = [];
  vi.stubGlobal(
    'IntersectionObserver',
    class {
      constructor(private cb: (e: { isIntersecting: boolean }[]) => void) {}
      observe(el: Element) {
        observed.push({ el, fire: () => this.cb([{ isIntersecting: true }]) });
      }
      disconnect() {}
    },
  );
  m = await mount();
});
afterEach(() => {
  m.unmount();
  vi.unstubAllGlobals();
});

describe('ScreenshotReport', () => {
  it('loads thumbnails only near the view, keeps the placeholder for other content types, and pages', async () => {
    m.fake.handlers.admin_screenshot_data = (args) =>
      args.clientUuid === 'uuid-1' ? 'data:text/html;base64,PGI+' : PNG;
    const more = vi.fn();
    await m.render(<ScreenshotReport screenshots={[shot(0), shot(1), shot(2)]} hasMore loadingMore={false} onLoadMore={more} />);
    expect(m.fake.count('admin_screenshot_data')).toBe(0);
    await act(async () => observed[0]!.fire());
    await act(async () => observed[1]!.fire());
    await settle();
    expect(m.fake.calls.map((c) => c.args.clientUuid)).toEqual(['uuid-0', 'uuid-1']);
    const tiles = [...m.host.querySelectorAll('.vm-shot')];
    expect(tiles.map((t) => t.querySelector('img')?.getAttribute('src') ?? null)).toEqual([PNG, null, null]);
    expect(tiles.every((t) => !(t as HTMLElement).style.backgroundImage.includes('url'))).toBe(true);
    expect(tiles[1]!.className).toBe('vm-shot');
    await click([...m.host.querySelectorAll('button')].find((b) => b.textContent === 'Load more'));
    expect(more).toHaveBeenCalledOnce();
  });

  it('opens the viewer and steps with the keys within bounds', async () => {
    m.fake.handlers.admin_screenshot_data = () => PNG;
    await m.render(<ScreenshotReport screenshots={[shot(10), shot(11)]} hasMore={false} loadingMore={false} onLoadMore={() => {}} />);
    await act(async () => observed.forEach((o) => o.fire()));
    await settle();
    await click(m.host.querySelector('.vm-shot--clickable'));
    await settle();
    const box = () => document.querySelector('.vm-lightbox');
    expect(box()!.querySelector('.vm-lightbox__btn--prev')).toBeNull();
    expect(box()!.querySelector('.vm-lightbox__cap:last-child')!.textContent).toMatch(/^1 \/ 2 · \d\d:\d\d:\d\d · 1280×800 · Display 1 · 2 kB$/);
    const key = (k: string) =>
      act(async () => void document.activeElement!.dispatchEvent(new KeyboardEvent('keydown', { key: k, bubbles: true })));
    await key('ArrowLeft');
    expect(box()!.textContent).toContain('1 / 2');
    await key('ArrowRight');
    await settle();
    expect(box()!.textContent).toContain('2 / 2');
    expect(box()!.querySelector('.vm-lightbox__btn--next')).toBeNull();
    await key('Escape');
    expect(box()).toBeNull();
  });
});

describe('loadScreenshotData', () => {
  it('holds 80 answers and fetches the least recently used one again', async () => {
    m.fake.handlers.admin_screenshot_data = (args) => `data:image/png;base64,${String(args.clientUuid).length}`;
    for (let i = 0; i < 80; i++) await loadScreenshotData(`lru-${i}`);
    await loadScreenshotData('lru-0'); // now the most recent
    await loadScreenshotData('lru-80'); // evicts lru-1
    const before = m.fake.count('admin_screenshot_data');
    await loadScreenshotData('lru-0');
    expect(m.fake.count('admin_screenshot_data')).toBe(before);
    await loadScreenshotData('lru-1');
    expect(m.fake.count('admin_screenshot_data')).toBe(before + 1);
  });
});
