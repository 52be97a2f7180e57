import { useEffect, useRef, useState } from 'react';
import { invokeCommand } from '../../bridge/invoke';
import type { Screenshot } from '../../bridge/records';

// How far outside the visible area a tile starts loading its picture.
const NEAR = '300px';

// The picture of one screenshot, read once its tile comes near the visible area; nothing while
// it loads or when it cannot be read (a pruned file keeps its tile).
export function ScreenshotThumb({ shot, alt }: { shot: Screenshot; alt: string }) {
  const path = shot.file_path;
  const anchor = useRef<HTMLSpanElement>(null);
  const [near, setNear] = useState(false);
  const [image, setImage] = useState<{ path: string; url: string }>();

  useEffect(() => {
    const node = anchor.current;
    if (!node || near) return;
    if (typeof IntersectionObserver === 'undefined') return setNear(true);
    const observer = new IntersectionObserver((entries) => {
      if (entries.some((e) => e.isIntersecting)) setNear(true);
    }, { rootMargin: NEAR });
    observer.observe(node);
    return () => observer.disconnect();
  }, [near]);

  useEffect(() => {
    if (!near) return;
    let current = true;
    invokeCommand('local_screenshot_data', { path })
      .then((url) => {
        if (current && typeof url === 'string') setImage({ path, url });
      })
      .catch(() => undefined);
    return () => {
      current = false;
    };
  }, [near, path]);

  if (image?.path === path) return <img className="vm-shot__img" src={image.url} alt={alt} />;
  return <span ref={anchor} className="vm-shot__img" aria-hidden="true" />;
}
