import { act, type ReactNode } from 'react';
import type { Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { mountRoot, unmountRoot } from '../testing/mount';
import { DialogFrame } from './DialogFrame';
import { useModal } from './useModal';

let host: HTMLElement;
let root: Root;

beforeEach(async () => {
  ({ host, root } = await mountRoot());
});

afterEach(() => {
  unmountRoot({ host, root });
});

function Modal({ onCancel, busy, children }: { onCancel: () => void; busy?: boolean; children: ReactNode }) {
  const ref = useModal<HTMLDivElement>({ onCancel, busy });
  return (
    <div ref={ref} role="dialog">
      {children}
    </div>
  );
}

type PageProps = { open: boolean; opener?: boolean; inner?: boolean; busy?: boolean; onCancel?: () => void; onInnerCancel?: () => void };

function Page({ open, opener = true, inner = false, busy, onCancel = () => undefined, onInnerCancel = () => undefined }: PageProps) {
  return (
    <>
      <h1>Screen</h1>
      {opener ? <button id="opener">Open</button> : null}
      {open ? (
        <Modal onCancel={onCancel} busy={busy}>
          <button id="close">×</button>
          <input id="field" />
          <button id="ok">OK</button>
          {inner ? (
            <Modal onCancel={onInnerCancel}>
              <button id="inner">Inner</button>
            </Modal>
          ) : null}
        </Modal>
      ) : null}
    </>
  );
}

const render = (props: PageProps) => act(async () => root.render(<Page {...props} />));
const el = (id: string) => document.getElementById(id)!;
const press = (key: string, shiftKey = false) =>
  act(async () => void document.activeElement!.dispatchEvent(new KeyboardEvent('keydown', { key, shiftKey, bubbles: true, cancelable: true })));

describe('useModal', () => {
  it('takes the focus to the first field, wraps Tab, makes the page inert and gives everything back', async () => {
    await render({ open: false });
    el('opener').focus();
    await render({ open: true });
    expect(document.activeElement).toBe(el('field'));
    expect(el('opener').hasAttribute('inert')).toBe(true);
    expect(host.querySelector('h1')!.hasAttribute('inert')).toBe(true);

    el('ok').focus();
    await press('Tab');
    expect(document.activeElement).toBe(el('close'));
    await press('Tab', true);
    expect(document.activeElement).toBe(el('ok'));

    await render({ open: false });
    expect(document.activeElement).toBe(el('opener'));
    expect(host.querySelectorAll('[inert]')).toHaveLength(0);
  });

  // WebKitGTK names Shift+Tab (GTK's ISO_Left_Tab) "Unidentified"; only its code says Tab.
  it.each([
    ['Tab', { key: 'Tab', code: 'Tab' }],
    ['Shift+Tab as WebKitGTK names it', { key: 'Unidentified', code: 'Tab', keyCode: 9 }],
  ])('wraps %s at both ends', async (_, keys) => {
    await render({ open: true });
    const tab = (shiftKey: boolean) =>
      act(async () => {
        const e = new KeyboardEvent('keydown', { ...keys, shiftKey, bubbles: true, cancelable: true });
        document.activeElement!.dispatchEvent(e);
        expect(e.defaultPrevented).toBe(true);
      });
    el('close').focus();
    await tab(true);
    expect(document.activeElement).toBe(el('ok'));
    await tab(false);
    expect(document.activeElement).toBe(el('close'));
  });

  it('brings back a focus that a key took out to nowhere, but not one a click left there', async () => {
    await render({ open: true });
    const lose = (event: Event) =>
      act(async () => {
        document.activeElement!.dispatchEvent(event);
        (document.activeElement as HTMLElement).blur();
        await new Promise((resolve) => setTimeout(resolve));
      });
    el('close').focus();
    await lose(new KeyboardEvent('keydown', { key: 'Unidentified', shiftKey: true, bubbles: true }));
    expect(document.activeElement).toBe(el('ok'));
    await lose(new KeyboardEvent('keydown', { key: 'Unidentified', bubbles: true }));
    expect(document.activeElement).toBe(el('close'));
    await lose(new MouseEvent('pointerdown', { bubbles: true }));
    expect(document.activeElement).toBe(document.body);
  });

  it('cancels on Escape, but not while busy nor when the Escape ends a composition', async () => {
    const onCancel = vi.fn();
    await render({ open: true, busy: true, onCancel });
    await press('Escape');
    expect(onCancel).not.toHaveBeenCalled();
    await render({ open: true, busy: false, onCancel });
    const composing = new KeyboardEvent('keydown', { key: 'Escape', isComposing: true, bubbles: true, cancelable: true });
    await act(async () => void el('field').dispatchEvent(composing));
    expect(onCancel).not.toHaveBeenCalled();
    await press('Escape');
    expect(onCancel).toHaveBeenCalledTimes(1);
  });

  it('gives the focus to the screen heading when the opener is gone', async () => {
    await render({ open: false });
    el('opener').focus();
    await render({ open: true });
    await render({ open: true, opener: false });
    await render({ open: false, opener: false });
    expect(document.activeElement).toBe(host.querySelector('h1'));
  });

  it('lets only the innermost of two modals answer Escape, and hands the focus back to the outer', async () => {
    const onCancel = vi.fn();
    const onInnerCancel = vi.fn();
    await render({ open: true, onCancel });
    el('ok').focus();
    await render({ open: true, inner: true, onCancel, onInnerCancel });
    expect(document.activeElement).toBe(el('inner'));
    expect(el('ok').closest('[inert]')).not.toBeNull();
    await press('Escape');
    expect([onInnerCancel.mock.calls.length, onCancel.mock.calls.length]).toEqual([1, 0]);
    await render({ open: true, inner: false, onCancel });
    expect(document.activeElement).toBe(el('ok'));
    expect(el('ok').closest('[inert]')).toBeNull();
  });
});

describe('DialogFrame', () => {
  // A press and its release, each on its own element, as a drag that selects text makes them; the
  // click goes to what holds both ends.
  const pressAndRelease = (down: Element, up: Element) =>
    act(async () => {
      down.dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));
      up.dispatchEvent(new MouseEvent('mouseup', { bubbles: true }));
      (down.contains(up) ? down : up).dispatchEvent(new MouseEvent('click', { bubbles: true }));
    });

  it.each([
    ['a press in a field let go over the overlay', 'field', 'overlay', 0],
    ['a press on the overlay let go in the dialog', 'overlay', 'field', 0],
    ['a click inside the dialog', 'field', 'field', 0],
    ['a click on the overlay', 'overlay', 'overlay', 1],
  ])('closes on %s only when both ends are on the overlay', async (_, from, to, closes) => {
    const onClose = vi.fn();
    await act(async () =>
      root.render(
        <DialogFrame icon={null} title="Edit" closeLabel="Close" busy={false} onClose={onClose} footer={null}>
          <input id="field" />
        </DialogFrame>,
      ),
    );
    const at = (name: string) => (name === 'overlay' ? host.querySelector('.vm-modal-overlay')! : el('field'));
    await pressAndRelease(at(from), at(to));
    expect(onClose).toHaveBeenCalledTimes(closes);
  });
});
