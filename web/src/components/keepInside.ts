// Where an open menu may be drawn: inside every box above it that clips what sticks out (the main
// column hides its overflow, the content area scrolls), and inside the window.
function visibleArea(el: HTMLElement, margin: number) {
  let [left, top, right, bottom] = [0, 0, window.innerWidth, window.innerHeight];
  for (let box = el.parentElement; box; box = box.parentElement) {
    const style = getComputedStyle(box);
    if (style.overflowX === 'visible' && style.overflowY === 'visible') continue;
    const r = box.getBoundingClientRect();
    [left, top, right, bottom] = [Math.max(left, r.left), Math.max(top, r.top), Math.min(right, r.right), Math.min(bottom, r.bottom)];
  }
  return { left: left + margin, top: top + margin, right: right - margin, bottom: bottom - margin };
}

// Moves an open menu (absolutely placed under or over its button) so that all of it shows: it
// opens upwards where there is more room above, shifts sideways instead of growing out of the
// area, and scrolls where it is taller than the room left. An option's text is cut only where
// the area is narrower than the option, and then keeps its full text as a tooltip.
export function keepInside(menu: HTMLElement, margin = 8) {
  Object.assign(menu.style, { translate: '', top: '', bottom: '', maxWidth: '', maxHeight: '', overflowY: '' });
  const area = visibleArea(menu, margin);
  const anchor = menu.parentElement!.getBoundingClientRect();
  let box = menu.getBoundingClientRect();
  const opensDown = box.top >= anchor.top;
  const roomBelow = area.bottom - anchor.bottom;
  const roomAbove = anchor.top - area.top;
  if (opensDown && box.bottom > area.bottom && roomAbove > roomBelow) {
    Object.assign(menu.style, { top: 'auto', bottom: `calc(100% + ${box.top - anchor.bottom}px)` });
  } else if (!opensDown && box.top < area.top && roomBelow > roomAbove) {
    Object.assign(menu.style, { top: `calc(100% + ${anchor.top - box.bottom}px)`, bottom: 'auto' });
  }
  box = menu.getBoundingClientRect();
  const room = box.top >= anchor.top ? area.bottom - box.top : box.bottom - area.top;
  if (box.height > room) Object.assign(menu.style, { maxHeight: `${Math.max(room, 0)}px`, overflowY: 'auto' });

  menu.style.maxWidth = `${Math.max(area.right - area.left, 0)}px`;
  box = menu.getBoundingClientRect();
  let shift = box.right > area.right ? area.right - box.right : 0;
  if (box.left + shift < area.left) shift = area.left - box.left;
  if (shift) menu.style.translate = `${shift}px 0`;

  for (const el of menu.querySelectorAll<HTMLElement>('*')) {
    const cut = el.scrollWidth > el.clientWidth + 1 && getComputedStyle(el).textOverflow === 'ellipsis';
    if (cut) {
      el.title = el.textContent ?? '';
      el.dataset.cutTitle = '';
    } else if ('cutTitle' in el.dataset) {
      el.removeAttribute('title');
      delete el.dataset.cutTitle;
    }
  }
}
