// The page's one rule for a focus that its control took with it. When the focused control leaves
// the page, is disabled or made inert, the focus goes to the control that took its place (one whose
// `data-focus-replaces` lists the lost control's `data-focus-key`), else to the heading of what is
// now shown: the open dialog's, or the screen's (`data-screen-heading`, else its first h1). A
// replacement that appears later (Stop once the timer has started) still takes the focus from the
// heading, as long as the person has not moved it; so does the control itself when it was only
// disabled while its work ran (Export) and is enabled again. When the screen around the focused control
// changes (its `data-screen` key: a set-up step, another member's reports) while the control
// stays, the focus goes to the new screen's heading too. A page that starts without a focus (also
// one built again) puts it on the first screen's heading.

const HEADING = ':is(h1, h2, h3)';

function usable(el: Element | null): boolean {
  return el instanceof HTMLElement && el.isConnected && !el.matches(':disabled') && !el.closest('[inert], [hidden]');
}

function openDialog(): HTMLElement | null {
  const dialogs = [...document.querySelectorAll<HTMLElement>('dialog[open], :is([role="dialog"], [role="alertdialog"])[aria-modal="true"]')];
  return dialogs.filter((d) => !d.closest('[inert]')).at(-1) ?? null;
}

// The heading of what is shown now, made focusable by script only.
export function shownHeading(): HTMLElement | null {
  const dialog = openDialog();
  const candidates = dialog
    ? [...dialog.querySelectorAll<HTMLElement>(HEADING)]
    : [...document.querySelectorAll<HTMLElement>(`[data-screen-heading], h1`)];
  return candidates.find((h) => !h.closest('[inert], [hidden]')) ?? null;
}

// Puts the focus on the heading of what is shown; false when there is none yet.
export function focusShownHeading(): boolean {
  const heading = shownHeading();
  if (!heading) return false;
  if (!heading.hasAttribute('tabindex')) heading.tabIndex = -1;
  heading.focus({ preventScroll: true });
  return document.activeElement === heading;
}

function replacementOf(key: string): HTMLElement | null {
  const found = [...document.querySelectorAll<HTMLElement>('[data-focus-replaces]')].filter(
    (el) => usable(el) && (el.dataset.focusReplaces ?? '').split(/\s+/).includes(key),
  );
  return found[0] ?? null;
}

const screenKey = () => [...document.querySelectorAll<HTMLElement>('[data-screen]')].map((el) => el.dataset.screen).join('|');

// Installs the rule on the document; returns the function that removes it.
export function installFocusRule(): () => void {
  let last = null as HTMLElement | null;
  // A focus waiting for its place: the lost control (while it stays on the page) and its key, and
  // the heading the focus rests on meanwhile.
  type Waiting = { control: HTMLElement | null; key: string | null; heading: HTMLElement | null };
  let waiting: Waiting | null = { control: null, key: null, heading: null };
  let moving = false;
  let screen = screenKey();

  const moveTo = (el: HTMLElement) => {
    moving = true;
    el.focus({ preventScroll: el.matches(HEADING) });
    moving = false;
  };

  const toHeading = (control: HTMLElement | null, key: string | null) => {
    const heading = shownHeading();
    if (!heading) return;
    if (!heading.hasAttribute('tabindex')) heading.tabIndex = -1;
    moveTo(heading);
    waiting = { control, key, heading };
  };

  const settle = () => {
    const active = document.activeElement;
    const nowShown = screenKey();
    if (nowShown !== screen) {
      screen = nowShown;
      if (active instanceof HTMLElement && active.closest('[data-screen]') && !openDialog()) return toHeading(null, null);
    }
    const resting = active === null || active === document.body || (waiting !== null && active === waiting.heading);
    if (last && !usable(last) && (active === last || resting)) {
      waiting = { control: last.isConnected ? last : null, key: last.dataset.focusKey ?? null, heading: null };
      last = null;
    }
    if (!waiting || !resting) return;
    const back = waiting.control && usable(waiting.control) ? waiting.control : null;
    const replacement = back ?? (waiting.key ? replacementOf(waiting.key) : null);
    if (replacement) {
      moveTo(replacement);
      waiting = null;
      return;
    }
    if (waiting.heading && active === waiting.heading) return;
    toHeading(waiting.control?.isConnected ? waiting.control : null, waiting.key);
  };

  const onFocusIn = (e: FocusEvent) => {
    if (!(e.target instanceof HTMLElement)) return;
    last = e.target;
    if (!moving) waiting = null;
  };
  const observer = new MutationObserver(settle);
  observer.observe(document.body, {
    childList: true,
    subtree: true,
    attributes: true,
    attributeFilter: ['disabled', 'inert', 'hidden'],
  });
  document.addEventListener('focusin', onFocusIn);
  settle();
  return () => {
    observer.disconnect();
    document.removeEventListener('focusin', onFocusIn);
  };
}
