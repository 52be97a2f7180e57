import { type RefObject, useContext, useEffect } from 'react';
import { PageMemoryOwner, recall, remember } from '../bridge/pageMemory';

const NAME = 'shell.scroll';
// How long a page built again keeps trying to reach the kept position while its screen loads.
const RESTORE_FOR_MS = 4000;

type Kept = { owner: string; screen: string; top: number };

function keptTop(owner: string, screen: string): number {
  const found = recall(NAME) as Partial<Kept> | undefined;
  return found?.owner === owner && found.screen === screen && typeof found.top === 'number' ? found.top : 0;
}

// The current screen's scroll position outlives a page built again (kept in the process's page
// memory with the other values). A rebuilt page scrolls back as the screen's rows arrive, until
// it gets there, the person scrolls, or a few seconds pass.
export function useKeptScroll(content: RefObject<HTMLElement | null>, screen: string) {
  const owner = useContext(PageMemoryOwner);
  useEffect(() => {
    const box = content.current;
    if (!box) return;
    const target = keptTop(owner, screen);
    let restoring = target > 0;
    const until = performance.now() + RESTORE_FOR_MS;
    let frame = 0;
    const restore = () => {
      box.scrollTop = target;
      restoring = restoring && box.scrollTop < target - 1 && performance.now() < until;
      if (restoring) frame = requestAnimationFrame(restore);
    };
    if (restoring) restore();
    const stop = () => {
      restoring = false;
      cancelAnimationFrame(frame);
    };
    const keep = () => {
      if (!restoring) remember(NAME, { owner, screen, top: Math.round(box.scrollTop) });
    };
    const personal = ['wheel', 'pointerdown', 'keydown', 'touchstart'] as const;
    for (const type of personal) box.addEventListener(type, stop, { passive: true });
    box.addEventListener('scroll', keep, { passive: true });
    return () => {
      stop();
      for (const type of personal) box.removeEventListener(type, stop);
      box.removeEventListener('scroll', keep);
    };
  }, [content, owner, screen]);
}
