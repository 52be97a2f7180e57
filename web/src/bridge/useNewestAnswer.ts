import { useEffect, useMemo, useRef } from 'react';

// A request's place in line: its answer counts only while no later request was made, nothing
// dropped the ones out, and the component is still mounted.
export type Ticket = { isNewest(): boolean };

export type NewestAnswer = {
  // A new request: every ticket handed out before stops counting.
  next(): Ticket;
  // A ticket for the newest request made so far, for a request that continues it.
  current(): Ticket;
  // Every answer still out stops counting.
  drop(): void;
};

// "Only the newest answer counts", for hooks that ask the process and keep the answer in state.
export function useNewestAnswer(): NewestAnswer {
  const issued = useRef({ count: 0 });
  useEffect(() => {
    const counter = issued.current;
    return () => {
      counter.count += 1; // leaving drops whatever is still out
    };
  }, []);
  return useMemo(() => {
    const counter = issued.current;
    const ticket = (mine: number): Ticket => ({ isNewest: () => mine === counter.count });
    return {
      next: () => ticket(++counter.count),
      current: () => ticket(counter.count),
      drop: () => {
        counter.count += 1;
      },
    };
  }, []);
}
