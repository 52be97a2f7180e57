import { useCallback, useEffect, useState } from 'react';

// A value that belongs to the business it was set under (an open dialog, a shown detail): a
// switch of business drops it, so nothing opened for one business acts on another.
export function useBusinessScoped<T>(businessId: string): [T | null, (value: T | null) => void] {
  const [held, setHeld] = useState<{ businessId: string; value: T } | null>(null);
  useEffect(() => setHeld(null), [businessId]);
  const set = useCallback(
    (value: T | null) => setHeld(value === null ? null : { businessId, value }),
    [businessId],
  );
  return [held && held.businessId === businessId ? held.value : null, set];
}
