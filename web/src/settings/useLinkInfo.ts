import { useEffect, useState } from 'react';
import { invokeCommand } from '../bridge/invoke';
import type { BrowserLinkInfo, PrivacyAppCategory } from '../bridge/records';

// The extension link and the privacy-app categories, read outside task-timer mode only (again
// each time it turns off); failures leave them unknown and empty.
export function useLinkInfo(workspaceTracking: boolean) {
  const [link, setLink] = useState<BrowserLinkInfo | null>(null);
  const [categories, setCategories] = useState<PrivacyAppCategory[]>([]);
  useEffect(() => {
    if (workspaceTracking) return;
    let current = true;
    invokeCommand('browser_link')
      .then((answer) => current && setLink(answer))
      .catch(() => undefined);
    invokeCommand('privacy_apps')
      .then((answer) => current && Array.isArray(answer) && setCategories(answer))
      .catch(() => undefined);
    return () => {
      current = false;
    };
  }, [workspaceTracking]);
  return { link, categories };
}
