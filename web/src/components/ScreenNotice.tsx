import { createContext, type ReactNode, type RefObject, useContext, useLayoutEffect, useState } from 'react';
import { createPortal } from 'react-dom';

// The band under the screen's scrolling area where a screen's standing notice shows (a setting
// that was not saved): in sight whatever the scroll, and drawn over nothing. The shell gives the
// place; without one (a screen on its own) the notice stays where the screen puts it. A ref, not
// the element, so the shell's first screen is not rendered twice when the band mounts.
export const ScreenNoticePlace = createContext<RefObject<HTMLElement | null> | null>(null);

export function ScreenNotice({ children }: { children: ReactNode }) {
  const placeRef = useContext(ScreenNoticePlace);
  // The band is in the page by the time a notice shows; read once it is, should one come first.
  const [place, setPlace] = useState(() => placeRef?.current ?? null);
  useLayoutEffect(() => {
    if (!place && placeRef?.current) setPlace(placeRef.current);
  }, [place, placeRef]);
  // The band takes its room from the scrolling area: the control that failed stays in view (a
  // switch's checkbox is a hidden point of its label).
  useLayoutEffect(() => {
    const active = document.activeElement;
    if (place && active) (active.closest('label') ?? active).scrollIntoView?.({ block: 'nearest' });
  }, [place]);
  return place ? createPortal(children, place) : children;
}
