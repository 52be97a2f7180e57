import { useEffect, useState } from 'react';
import { invokeCommand } from '../bridge/invoke';
import type { OwnerBusiness, SessionView } from '../bridge/records';

// The businesses this account administers, re-read whenever the session object changes.
export function useAdminBusinesses(session: SessionView | null | undefined) {
  const [businesses, setBusinesses] = useState<OwnerBusiness[]>([]);
  const [selected, setSelected] = useState<string | null>(null);

  useEffect(() => {
    if (!session) {
      setBusinesses([]);
      setSelected(null);
      return;
    }
    let current = true;
    invokeCommand('admin_businesses')
      .then((answer) => {
        if (!current) return;
        const list = Array.isArray(answer) ? (answer as OwnerBusiness[]) : [];
        setBusinesses(list);
        setSelected((held) => (held && list.some((b) => b.id === held) ? held : (list[0]?.id ?? null)));
      })
      .catch(() => {
        if (!current) return;
        setBusinesses([]);
        setSelected(null);
      });
    return () => {
      current = false;
    };
  }, [session]);

  return { businesses, selected, setSelected };
}
