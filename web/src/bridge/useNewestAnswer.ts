import { useEffect, useMemo, useRef } from 'react';

// A request's place in line: its answer counts only while nothing dropped the ones out and the
// component is still mounted.
export type Ticket = {
  // True while no later request was made.
  isNewest(): boolean;
  // For polls, whose answers may overtake each other: true unless an answer to a later request
  // was taken already; taking it makes every earlier answer stale.
  take(): boolean;
};

export type NewestAnswer = {
  // A new request: every ticket handed out before stops being the newest.
  next(): Ticket;
  // A ticket for the newest request made so far, for a request that continues it.
  current(): Ticket;
  // Every answer still out stops counting.
  drop(): void;
};

// "Only the newest answer counts", for hooks that ask the process and keep the answer in state.
export function useNewestAnswer(): NewestAnswer {
  const issued = useRef({ count: 0, taken: 0, mounted: false });
  useEffect(() => {
    const counter = issued.current;
    counter.mounted = true;
    return () => {
      counter.mounted = false; // leaving drops whatever is still out
      counter.taken = ++counter.count;
    };
  }, []);
  return useMemo(() => {
    const counter = issued.current;
    const ticket = (mine: number): Ticket => ({
      isNewest: () => counter.mounted && mine === counter.count,
      take: () => {
        if (!counter.mounted || mine <= counter.taken) return false;
        counter.taken = mine;
        return true;
      },
    });
    return {
      next: () => ticket(++counter.count),
      current: () => ticket(counter.count),
      drop: () => {
        counter.taken = ++counter.count;
      },
    };
  }, []);
}
