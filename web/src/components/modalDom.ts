// The DOM side of a modal: what Tab can reach inside it, the page behind made inert, the focus
// wrapped at both ends.

const TABBABLE = [
  'a[href]',
  'button:not(:disabled)',
  'input:not(:disabled):not([type="hidden"])',
  'select:not(:disabled)',
  'textarea:not(:disabled)',
  '[tabindex]:not([tabindex="-1"])',
].join(',');
const FIELD = 'input:not(:disabled):not([type="hidden"]), select:not(:disabled), textarea:not(:disabled)';

// A radio group is one Tab stop: its checked radio, or its first when none is.
function isTabStop(el: HTMLElement, all: HTMLElement[]): boolean {
  if (el.closest('[inert], [hidden]')) return false;
  if (!(el instanceof HTMLInputElement) || el.type !== 'radio' || !el.name) return true;
  const group = all.filter((o) => o instanceof HTMLInputElement && o.type === 'radio' && o.name === el.name);
  const checked = group.find((o) => (o as HTMLInputElement).checked);
  return el === (checked ?? group[0]);
}

const follows = (a: Node, b: Node) => (a.compareDocumentPosition(b) & Node.DOCUMENT_POSITION_FOLLOWING) !== 0;

// In document order, whatever order a selector engine returns.
export function tabStops(root: HTMLElement): HTMLElement[] {
  const all = [...root.querySelectorAll<HTMLElement>(TABBABLE)].sort((a, b) => (follows(a, b) ? -1 : 1));
  return all.filter((el) => isTabStop(el, all));
}

// Where the focus goes as a modal opens: an element asking for it, the first field, the title
// (a heading with tabindex -1), the first control, or the modal itself.
export function initialFocus(modal: HTMLElement): HTMLElement {
  const wanted = modal.querySelector<HTMLElement>('[autofocus], [data-autofocus]');
  const field = tabStops(modal).find((el) => el.matches(FIELD));
  const title = modal.querySelector<HTMLElement>(':is(h1, h2, h3)[tabindex="-1"]');
  return wanted ?? field ?? title ?? tabStops(modal)[0] ?? modal;
}

// Makes every element beside the modal's branch inert, up to the body; the returned function
// undoes exactly that (an element already inert stays so).
export function inertOutside(modal: HTMLElement): () => void {
  const changed: Element[] = [];
  for (let node: Element = modal; node.parentElement && node !== document.body; node = node.parentElement) {
    for (const sibling of node.parentElement.children) {
      if (sibling === node || sibling.hasAttribute('inert') || sibling instanceof HTMLScriptElement) continue;
      sibling.setAttribute('inert', '');
      changed.push(sibling);
    }
  }
  return () => changed.forEach((el) => el.removeAttribute('inert'));
}

// Tab past the last stop comes back to the first, Shift+Tab before the first goes to the last;
// a focus outside the modal (or on its title) is taken back in.
export function wrapTab(modal: HTMLElement, event: KeyboardEvent) {
  const stops = tabStops(modal);
  const active = document.activeElement;
  const inside = active instanceof HTMLElement && modal.contains(active);
  const target = (() => {
    if (stops.length === 0) return modal;
    if (!inside) return event.shiftKey ? stops.at(-1)! : stops[0]!;
    if (event.shiftKey) return stops.some((s) => follows(s, active)) ? null : stops.at(-1)!;
    return stops.some((s) => follows(active, s)) ? null : stops[0]!;
  })();
  if (!target) return;
  event.preventDefault();
  target.focus();
}
