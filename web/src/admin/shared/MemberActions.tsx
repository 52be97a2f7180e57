import type { RosterEntry } from '../../bridge/records';
import { canEditMember } from './adminFunctions';
import type { RowLabels } from './rowLabels';
import { PencilIcon } from '../../components/icons';

// The end cell of a roster row: Edit where the signed-in user may change the member, then View.
export function MemberActions(props: {
  entry: RosterEntry;
  currentUserId: string | null | undefined;
  labels: RowLabels;
  onEdit: (entry: RosterEntry) => void;
  onView: (entry: RosterEntry) => void;
}) {
  return (
    <div className="vm-adminboard__actions" style={{ justifyContent: 'flex-end' }}>
      {canEditMember(props.entry, props.currentUserId) ? (
        <button
          type="button"
          className="vm-adminboard__view"
          aria-label={props.labels.editNamed(props.entry.display_name)}
          onClick={() => props.onEdit(props.entry)}
        >
          <PencilIcon width={13} height={13} /> {props.labels.edit}
        </button>
      ) : null}
      <button
        type="button"
        className="vm-adminboard__view"
        aria-label={props.labels.viewNamed(props.entry.display_name)}
        onClick={() => props.onView(props.entry)}
      >
        {props.labels.view} <span aria-hidden="true">→</span>
      </button>
    </div>
  );
}
