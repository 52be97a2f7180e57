import { useEffect, useRef } from 'react';
import { pageReady } from '../bridge/window';

// Once the loading view gave way to a screen (theme applied), the window may show. A page built
// again while its window is already on show (under the picture of its last screen) tells only
// once that screen has painted, two frames on, so the picture gives way to the live screen.
export function usePageReady(screenShown: boolean) {
  const told = useRef(false);
  useEffect(() => {
    if (!screenShown || told.current) return;
    told.current = true;
    if (document.visibilityState !== 'visible') {
      pageReady();
      return;
    }
    requestAnimationFrame(() => requestAnimationFrame(pageReady));
  }, [screenShown]);
}
