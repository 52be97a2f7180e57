import { useEffect, useState } from 'react';
import { invokeCommand } from '../bridge/invoke';
import { useProcessEvent } from '../bridge/useProcessEvent';

// The number of feedback replies not yet seen, while signed in to a workspace account.
export function useUnreadReplies(signedIn: boolean) {
  const [unread, setUnread] = useState(0);
  const read = () => {
    invokeCommand('feedback_mine')
      .then((answer) => setUnread(typeof answer?.unread === 'number' ? answer.unread : 0))
      .catch(() => undefined);
  };
  useEffect(() => {
    if (!signedIn) {
      setUnread(0);
      return;
    }
    read();
  }, [signedIn]);
  useProcessEvent('app-focused', read, signedIn);
  return [unread, setUnread] as const;
}
