import { useEffect, useLayoutEffect, useRef } from 'react';
import { pageReady } from '../bridge/window';

// Once the loading view gave way to a screen (theme applied), the window may show; two frames
// later that screen has painted (a page whose window is hidden paints nothing until it shows),
// so a window shown again may take the picture of its last screen away. Told as the screen is
// committed, before the frame that paints it, not after that frame and the screen's own effects.
export function usePageReady(screenShown: boolean) {
  const told = useRef(false);
  const frame = useRef(0);
  useLayoutEffect(() => {
    if (!screenShown || told.current) return;
    told.current = true;
    pageReady();
    frame.current = requestAnimationFrame(() => {
      frame.current = requestAnimationFrame(() => pageReady(true));
    });
  }, [screenShown]);
  // A root that is gone has painted nothing.
  useEffect(() => () => cancelAnimationFrame(frame.current), []);
}
