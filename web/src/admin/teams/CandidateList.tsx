import { memo } from 'react';
import type { WorkspaceTeamMember } from '../../bridge/records';
import { useRowWindow } from '../shared/useRowWindow';
import { UserText } from '../../components/UserText';

type Props = {
  shown: WorkspaceTeamMember[];
  selected: ReadonlySet<string>;
  emptyText: string;
  onToggle: (id: string, on: boolean) => void;
};

// The candidates matching the search, with a check box each. Drawn again only when the matches
// or the selection change, so a key in the search field never waits for the list; a long list
// draws only the rows near its visible part.
export const CandidateList = memo(function CandidateList({ shown, selected, emptyText, onToggle }: Props) {
  const list = useRowWindow<HTMLDivElement>(shown.length);
  return (
    <div className="vm-team-members__list" ref={list.ref} onFocus={list.onFocus} onBlur={list.onBlur}>
      {list.slots.map((slot) => {
        if (!('row' in slot)) return <div key={slot.key} aria-hidden="true" style={{ height: slot.gap, flex: 'none' }} />;
        const c = shown[slot.row]!;
        return (
          <label key={c.id} className="vm-team-member" data-row={slot.row}>
            <input
              type="checkbox"
              name="member_ids"
              value={c.id}
              checked={selected.has(c.id)}
              onChange={(e) => onToggle(c.id, e.target.checked)}
            />
            <UserText lines={1}>{c.display_name}</UserText>
            <UserText lines={1} className="vm-members__hint">
              {c.email || c.username}
            </UserText>
          </label>
        );
      })}
      {shown.length === 0 ? <p className="muted">{emptyText}</p> : null}
    </div>
  );
});
