import { useCallback, useEffect, useRef, useState } from 'react';
import { useNewestAnswer } from '../bridge/useNewestAnswer';
import { type BillingApi, billingApi } from './billingApi';

type Loaded<T> = { businessId: string; data: T | null; loading: boolean; failure: unknown };

// Loads a screen's lists for one business. Only the latest load is applied, and never to another
// business: what is shown always belongs to the business passed now. A failed load keeps the
// lists of the last good one.
export function useBillingLoad<T>(businessId: string, fetch: (api: BillingApi) => Promise<T>) {
  const [state, setState] = useState<Loaded<T>>({ businessId, data: null, loading: true, failure: null });
  const newest = useNewestAnswer();
  const fetchRef = useRef(fetch);
  fetchRef.current = fetch;
  const shownBusiness = useRef(businessId);
  shownBusiness.current = businessId;

  // A save that ends after a switch of business calls the reload of the business it was made
  // under: that call is ignored, so it cannot blank the business now shown.
  const reload = useCallback(() => {
    if (businessId !== shownBusiness.current) return;
    const ticket = newest.next();
    setState((s) =>
      s.businessId === businessId
        ? { ...s, loading: true }
        : { businessId, data: null, loading: true, failure: null },
    );
    fetchRef
      .current(billingApi(businessId))
      .then((data) => {
        if (ticket.isNewest()) setState({ businessId, data, loading: false, failure: null });
      })
      .catch((failure: unknown) => {
        if (ticket.isNewest()) setState((s) => ({ ...s, businessId, loading: false, failure }));
      });
  }, [businessId, newest]);

  useEffect(() => {
    reload();
    return newest.drop;
  }, [reload, newest]);

  const current = state.businessId === businessId;
  return {
    data: current ? state.data : null,
    loading: current ? state.loading : true,
    failure: current ? state.failure : null,
    reload,
  };
}
