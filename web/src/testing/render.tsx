import { act, type ReactNode } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import i18n from '../i18n';
import { type FakeBridge, installFakeBridge } from '../bridge/fakeBridge';
import type { RosterEntry } from '../bridge/records';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

// A mounted screen for the admin tests, with the fake bridge behind it.
export type Mounted = { host: HTMLElement; fake: FakeBridge; render(node: ReactNode): Promise<void>; unmount(): void };

export async function mount(handlers: FakeBridge['handlers'] = {}): Promise<Mounted> {
  const fake = installFakeBridge(handlers);
  const host = document.body.appendChild(document.createElement('div'));
  const root: Root = createRoot(host);
  await act(async () => i18n.changeLanguage('en'));
  return {
    host,
    fake,
    render: (node) => act(async () => root.render(node)),
    unmount() {
      act(() => root.unmount());
      host.remove();
    },
  };
}

export const settle = () => act(async () => new Promise((r) => setTimeout(r, 0)));

export async function click(el: Element | null | undefined) {
  if (!el) throw new Error('nothing to click');
  await act(async () => (el as HTMLElement).click());
}

// Types into a controlled input as a user would.
export async function type(input: HTMLInputElement, value: string) {
  const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
  await act(async () => {
    setter.call(input, value);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

// The button whose visible text (without parts hidden from assistive technology) is `text`.
export function buttonByText(root: ParentNode, text: string): HTMLButtonElement | undefined {
  const spoken = (b: HTMLButtonElement) => {
    const copy = b.cloneNode(true) as HTMLElement;
    copy.querySelectorAll('[aria-hidden="true"]').forEach((e) => e.remove());
    return copy.textContent?.trim();
  };
  return [...root.querySelectorAll('button')].find((b) => spoken(b) === text);
}

export function entry(patch: Partial<RosterEntry> = {}): RosterEntry {
  return {
    id: 'u1',
    email: 'ann@example.com',
    username: 'ann',
    display_name: 'Ann Lee',
    role: 'employee',
    last_seen: null,
    active_today_s: 0,
    active_yesterday_s: 0,
    screenshots_today: 0,
    screenshots_yesterday: 0,
    focus_pct_today: null,
    ...patch,
  };
}
