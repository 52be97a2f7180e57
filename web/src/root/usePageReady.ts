import { useEffect, useRef } from 'react';
import { pageReady } from '../bridge/window';

// Once the loading view gave way to a screen (theme applied), the window may show.
export function usePageReady(screenShown: boolean) {
  const told = useRef(false);
  useEffect(() => {
    if (!screenShown || told.current) return;
    told.current = true;
    pageReady();
  }, [screenShown]);
}
