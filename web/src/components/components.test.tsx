import { act } from 'react';
import type { Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { mountRoot, unmountRoot } from '../testing/mount';
import { type FakeBridge, installFakeBridge } from '../bridge/fakeBridge';
import { FormDialog, FormField } from './FormDialog';
import { LanguageSwitcher } from './LanguageSwitcher';
import { usePopupList } from './usePopupList';
import { SegmentedControl } from './SegmentedControl';
import { StatTile } from './StatTile';
import { WindowControls } from './WindowControls';
import { WorkspacePicker } from './WorkspacePicker';
import i18n from '../i18n';
import { startWindowDrag } from '../bridge/window';

let host: HTMLElement;
let root: Root;
let fake: FakeBridge;

async function render(node: React.ReactNode) {
  await act(async () => root.render(node));
}

beforeEach(async () => {
  fake = installFakeBridge();
  ({ host, root } = await mountRoot());
});

afterEach(() => {
  unmountRoot({ host, root });
});

const $ = <T extends Element = HTMLElement>(selector: string) => host.querySelector<T & HTMLElement>(selector);

describe('LanguageSwitcher', () => {
  const press = (key: string) =>
    act(async () => void document.activeElement!.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true })));
  const focusedOption = () => document.getElementById($('.lang-menu')!.getAttribute('aria-activedescendant')!)?.textContent;

  it('opens, closes on Escape and on a press outside, and picks a language', async () => {
    await render(<LanguageSwitcher compact />);
    expect($('.lang-label')?.textContent).toBe('EN');
    await act(async () => $('.lang-trigger')!.click());
    expect($('.lang-menu')).not.toBeNull();
    await press('Escape');
    expect($('.lang-menu')).toBeNull();
    await act(async () => $('.lang-trigger')!.click());
    await act(async () => document.body.dispatchEvent(new MouseEvent('mousedown', { bubbles: true })));
    expect($('.lang-menu')).toBeNull();

    await act(async () => $('.lang-trigger')!.click());
    const options = [...host.querySelectorAll<HTMLElement>('.lang-opt')];
    expect(options).toHaveLength(9);
    expect(options[0].getAttribute('aria-selected')).toBe('true');
    await act(async () => options[8].click());
    expect($('.lang-menu')).toBeNull();
    // The switch waits for the Russian table to load.
    // Its first import is transformed on the spot: a loaded machine takes seconds.
    await act(() => vi.waitFor(() => expect($('.lang-label')?.textContent).toBe('RU'), { timeout: 15_000 }));
    expect(fake.calls.find((c) => c.cmd === 'set_locale')?.args).toEqual({ locale: 'ru' });
  });

  it('is a listbox the keys drive, and gives the focus back to its button', async () => {
    await render(<LanguageSwitcher compact />);
    $('.lang-trigger')!.focus();
    await press('ArrowDown');
    expect(document.activeElement).toBe($('.lang-menu'));
    expect(focusedOption()).toMatch(/English/);
    await press('ArrowUp');
    expect(focusedOption()).toMatch(/English/);
    await press('End');
    const last = focusedOption();
    await press('ArrowDown');
    expect(focusedOption()).toBe(last);
    await press('Home');
    await press('ArrowDown');
    const second = focusedOption();
    await press('Escape');
    expect($('.lang-menu')).toBeNull();
    expect(document.activeElement).toBe($('.lang-trigger'));
    expect(fake.calls.some((c) => c.cmd === 'set_locale')).toBe(false);

    await press('ArrowDown');
    await press('ArrowDown');
    expect(focusedOption()).toBe(second);
    await press('Enter');
    expect($('.lang-menu')).toBeNull();
    expect(document.activeElement).toBe($('.lang-trigger'));
    await act(() => vi.waitFor(() => expect(fake.calls.filter((c) => c.cmd === 'set_locale')).toHaveLength(1)));
  });
});

describe('usePopupList', () => {
  const press = (key: string) =>
    act(async () => void document.activeElement!.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true })));

  function Choice({ options, onPick }: { options: string[]; onPick: (option: string) => void }) {
    const menu = usePopupList({ count: options.length, selected: 0, onPick: (index) => onPick(options[index]!) });
    return (
      <div ref={menu.box}>
        <button {...menu.triggerProps} type="button">
          Choose
        </button>
        {menu.open ? (
          <div {...menu.listProps} role="listbox" aria-label="Choices">
            {options.map((option, index) => (
              <div key={option} {...menu.optionProps(index)} role="option" aria-selected={index === 0}>
                {option}
              </div>
            ))}
          </div>
        ) : null}
      </div>
    );
  }

  it('keeps its focused option among the options left when the list shrinks while open', async () => {
    const onPick = vi.fn();
    await render(<Choice options={['a', 'b', 'c']} onPick={onPick} />);
    $('button')!.focus();
    await press('ArrowDown');
    await press('End');
    await render(<Choice options={['a', 'b']} onPick={onPick} />);
    const named = $('[role=listbox]')!.getAttribute('aria-activedescendant')!;
    expect(document.getElementById(named)?.textContent).toBe('b');
    await press('Enter');
    expect(onPick).toHaveBeenCalledWith('b');
  });

  it('closes as the focus leaves by Shift+Tab, also as WebKitGTK names it', async () => {
    await render(<Choice options={['a', 'b']} onPick={() => {}} />);
    $('button')!.focus();
    await press('ArrowDown');
    const leave = new KeyboardEvent('keydown', { key: 'Unidentified', code: 'Tab', shiftKey: true, bubbles: true, cancelable: true });
    await act(async () => void document.activeElement!.dispatchEvent(leave));
    expect($('[role=listbox]')).toBeNull();
    expect(leave.defaultPrevented).toBe(false);
  });
});

describe('WorkspacePicker', () => {
  const workspaces = [
    { id: 'a', name: 'Alpha', kind: 'team', role: 'employee' },
    { id: 'b', name: 'Beta', kind: 'family', role: 'owner' },
  ];

  it('in the compact form confirms only a different workspace', async () => {
    const onSelect = vi.fn(async () => undefined);
    await render(<WorkspacePicker compact workspaces={workspaces} current="a" onSelect={onSelect} />);
    expect($('button')).toBeNull();
    const select = $<HTMLSelectElement>('select')!;
    await act(async () => {
      select.value = 'b';
      select.dispatchEvent(new Event('change', { bubbles: true }));
    });
    await act(async () => $('.account-link')!.click());
    expect(onSelect).toHaveBeenCalledWith('b');
  });

  it('shows its own message when the switch fails, and is disabled while locked', async () => {
    await render(
      <WorkspacePicker workspaces={workspaces} current={null} onSelect={() => Promise.reject('stop the task timer')} />,
    );
    const select = $<HTMLSelectElement>('select')!;
    expect(select.options[0].disabled).toBe(true);
    await act(async () => {
      select.value = 'a';
      select.dispatchEvent(new Event('change', { bubbles: true }));
    });
    await act(async () => $('.auth-btn')!.click());
    expect($('[role="alert"]')?.textContent).toBe('Could not select this workspace.');

    await render(<WorkspacePicker compact locked workspaces={workspaces} current="a" onSelect={vi.fn()} />);
    expect($<HTMLSelectElement>('select')!.disabled).toBe(true);
    expect(host.textContent).toContain('Stop the timer to switch workspaces.');
  });
});

describe('FormDialog', () => {
  it('a busy dialog ignores the overlay, keeps Cancel disabled and still closes from its head', async () => {
    const onClose = vi.fn();
    await render(
      <FormDialog icon={null} title="T" onClose={onClose} onSubmit={vi.fn()} busy submitLabel="Save">
        x
      </FormDialog>,
    );
    await act(async () => $('.vm-modal-overlay')!.click());
    expect(onClose).not.toHaveBeenCalled();
    expect($<HTMLButtonElement>('.vemto-btn--ghost')!.disabled).toBe(true);
    expect($('.vemto-btn--primary')?.textContent).toBe('Saving…');
    await act(async () => $('.vemto-dlg__close')!.click());
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it('submits once without reloading and shows a non-empty error above the body', async () => {
    const onSubmit = vi.fn();
    await render(
      <FormDialog icon={null} title="T" onClose={vi.fn()} onSubmit={onSubmit} error="" submitLabel="Save">
        <FormField label="Name">
          <input />
        </FormField>
      </FormDialog>,
    );
    expect($('[role="alert"]')).toBeNull();
    const submit = new Event('submit', { bubbles: true, cancelable: true });
    await act(async () => $('form')!.dispatchEvent(submit));
    expect(onSubmit).toHaveBeenCalledTimes(1);
    expect(submit.defaultPrevented).toBe(true);
  });
});

it('SegmentedControl marks no option for a value outside its options', async () => {
  const onChange = vi.fn();
  await render(<SegmentedControl options={['A', 'B']} value="c" onChange={onChange} labels={{ A: 'Ay' }} />);
  expect(host.querySelectorAll('.active')).toHaveLength(0);
  expect(host.textContent).toBe('AyB');
  await act(async () => host.querySelector<HTMLButtonElement>('button')!.click());
  expect(onChange).toHaveBeenCalledWith('A');
});

it('StatTile draws the foot only with a delta, a note or a chart', async () => {
  await render(<StatTile label="L" value="1" />);
  expect($('.vemto-stat__foot')).toBeNull();
  await render(<StatTile label="L" value="1" focal delta="5%" deltaDir="down" sub="vs" />);
  expect($('.vemto-stat')?.className).toBe('vemto-stat is-focal');
  expect($('.vemto-stat__delta--down svg')).not.toBeNull();
  expect($('.vemto-stat__value')?.className).toBe('vemto-stat__value num');
});

describe('WindowControls', () => {
  const titleBar = async (layout: string, maximized = false) => {
    fake.handlers['plugin:window|state'] = () => ({ layout, maximized });
    await render(
      <div onMouseDown={startWindowDrag}>
        <WindowControls side="start" />
        <span className="title" />
        <WindowControls side="end" />
      </div>,
    );
    await act(async () => undefined);
  };
  const names = (side: string) =>
    [...host.querySelectorAll(`.window-controls--${side} .window-control`)].map((b) => b.getAttribute('aria-label'));

  it('asks the shell for each window operation and never starts a drag of the title bar', async () => {
    await titleBar('close,minimize,maximize:');
    const buttons = [...host.querySelectorAll<HTMLButtonElement>('.window-control')];
    expect(buttons.map((b) => b.getAttribute('aria-label'))).toEqual(['Close', 'Minimize', 'Maximize']);
    for (const button of buttons) {
      await act(async () => {
        button.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, button: 0 }));
        button.click();
      });
    }
    expect(fake.calls.map((c) => c.cmd).filter((cmd) => cmd !== 'plugin:window|state')).toEqual([
      'plugin:window|close',
      'plugin:window|minimize',
      'plugin:window|toggle_maximize',
    ]);
    await act(async () => i18n.changeLanguage('ru'));
    expect(buttons.map((b) => b.getAttribute('aria-label'))).toEqual(['Закрыть', 'Свернуть', 'Развернуть']);
    expect($('.window-controls')!.getAttribute('aria-label')).toBe('Окно');
    await act(async () => i18n.changeLanguage('en'));
  });

  it('puts the buttons on the side and in the order of the desktop, and follows its changes', async () => {
    await titleBar('appmenu:close');
    expect([names('start'), names('end')]).toEqual([[], ['Close']]);
    expect($('.window-controls--start')).toBeNull();

    await act(async () => fake.emit('window-state', { layout: 'maximize,close:minimize', maximized: false }));
    expect([names('start'), names('end')]).toEqual([['Maximize', 'Close'], ['Minimize']]);
    expect($('.window-control--toggle_maximize')!.getAttribute('aria-pressed')).toBe('false');

    await act(async () => fake.emit('window-state', { layout: '', maximized: false }));
    expect(host.querySelectorAll('.window-control')).toHaveLength(0);
  });

  it('says Restore, pressed, while the window is maximised', async () => {
    await titleBar(':minimize,maximize,close', true);
    const maximize = $('.window-control--toggle_maximize')!;
    expect([maximize.getAttribute('aria-label'), maximize.getAttribute('aria-pressed')]).toEqual(['Restore', 'true']);
    await act(async () => fake.emit('window-state', { layout: ':minimize,maximize,close', maximized: false }));
    expect([maximize.getAttribute('aria-label'), maximize.getAttribute('aria-pressed')]).toEqual(['Maximize', 'false']);
  });

  it('keeps the focus inside the close line, and takes Escape as its OK', async () => {
    await titleBar(':close');
    await act(async () => fake.emit('close-notice', { shown: true }));
    const key = (k: string, shiftKey = false) =>
      act(async () => void document.activeElement!.dispatchEvent(new KeyboardEvent('keydown', { key: k, shiftKey, bubbles: true, cancelable: true })));
    expect($('.close-notice')!.getAttribute('aria-modal')).toBe('true');
    expect(document.activeElement?.textContent).toBe('OK');
    expect($('.window-controls')!.closest('[inert]')).not.toBeNull();
    await key('Tab');
    expect(document.activeElement).toBe($('.close-notice input'));
    await key('Tab', true);
    expect(document.activeElement?.textContent).toBe('OK');
    await key('Escape');
    expect($('.close-notice')).toBeNull();
    expect(fake.count('plugin:window|close')).toBe(1);
  });

  it('shows the close line when the shell asks, and closes at OK, for good when asked to', async () => {
    await titleBar(':close');
    await act(async () => fake.emit('close-notice', { shown: true }));
    const notice = $('.close-notice')!;
    expect(notice.getAttribute('role')).toBe('alertdialog');
    expect(notice.textContent).toContain('start VemtoTracking again');
    expect(document.activeElement?.textContent).toBe('OK');
    await act(async () => {
      $<HTMLInputElement>('.close-notice input')!.click();
      $<HTMLButtonElement>('.close-notice button')!.click();
    });
    expect($('.close-notice')).toBeNull();
    expect(fake.count('plugin:window|close')).toBe(1);

    // Asked not to show it again: a later first close goes straight on.
    await act(async () => fake.emit('close-notice', { shown: true }));
    expect($('.close-notice')).toBeNull();
    expect(fake.count('plugin:window|close')).toBe(2);
    localStorage.removeItem('closeNoticeOff');

    await act(async () => fake.emit('close-notice', { shown: true }));
    expect($('.close-notice')).not.toBeNull();
    await act(async () => fake.emit('close-notice', { shown: false }));
    expect($('.close-notice')).toBeNull();
  });
});
