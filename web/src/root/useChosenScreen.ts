import { useCallback, useState } from 'react';
import { NAV_GROUPS, type NavId } from '../shell/nav';

const KNOWN: ReadonlySet<string> = new Set(NAV_GROUPS.flatMap((group) => group.items));

function fromFragment(hash: string): NavId | null {
  const id = hash.replace(/^#/, '');
  return KNOWN.has(id) ? (id as NavId) : null;
}

// The screen the user chose, kept in the address's fragment as well: a page built again after
// the closed window let it go opens where the user left it. A start opens the default screen.
export function useChosenScreen(): [NavId | null, (id: NavId | null) => void] {
  const [chosen, setChosen] = useState<NavId | null>(() => fromFragment(window.location.hash));
  const choose = useCallback((id: NavId | null) => {
    setChosen(id);
    const { pathname, search } = window.location;
    window.history.replaceState(window.history.state, '', id ? `#${id}` : pathname + search);
  }, []);
  return [chosen, choose];
}
