import { type RefObject, useLayoutEffect } from 'react';

const GAP_PX = 12;

// The title is centred on the whole window, so it may be as wide as twice the room between the
// centre and the nearest item of the bar (the running task, the status menu, the window buttons):
// set as --title-room, it gives way with an ellipsis before it would run under any of them.
// Measured only where the engine has just laid the page out (a size observer's call, before the
// frame is painted): measuring as the page is committed would lay out the whole first screen once
// more before its first frame.
export function useTitleRoom(bar: RefObject<HTMLElement | null>, title: RefObject<HTMLElement | null>) {
  useLayoutEffect(() => {
    const barEl = bar.current;
    if (!barEl || typeof ResizeObserver === 'undefined') return;
    const fit = () => {
      const box = barEl.getBoundingClientRect();
      const centre = box.left + box.width / 2;
      let room = box.width / 2;
      for (const item of barEl.children) {
        if (item === title.current) continue;
        const r = item.getBoundingClientRect();
        if (r.width === 0) continue;
        room = Math.min(room, r.left >= centre ? r.left - centre : r.right <= centre ? centre - r.right : 0);
      }
      const width = `${Math.max(0, Math.floor(2 * (room - GAP_PX)))}px`;
      if (barEl.style.getPropertyValue('--title-room') !== width) barEl.style.setProperty('--title-room', width);
    };
    // The items change size with what they show (the running task's clock, another language) and
    // the bar with the window. An item that comes, goes or changes its class is observed afresh:
    // each target newly observed is reported after the next layout, so the title fits again then.
    const sizes = new ResizeObserver(fit);
    const observeAll = () => {
      sizes.disconnect();
      sizes.observe(barEl);
      for (const item of barEl.children) if (item !== title.current) sizes.observe(item);
    };
    const changes = new MutationObserver(observeAll);
    changes.observe(barEl, { childList: true, subtree: true, attributeFilter: ['class', 'hidden'] });
    observeAll();
    return () => {
      changes.disconnect();
      sizes.disconnect();
    };
  }, [bar, title]);
}
