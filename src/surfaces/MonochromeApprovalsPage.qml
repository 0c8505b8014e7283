import QtQuick
import QtQuick.Layouts
import Kov.Surfaces

// Hands the review of pending approvals to the agent; it fetches and counts nothing.
MonochromePage {
    id: page
    required property MonochromeSurface surface

    objectName: "monochrome.approvals"

    ColumnLayout {
        x: 38
        y: 38
        width: page.columnWidth
        spacing: 20
        MonochromePageHeading {
            Layout.fillWidth: true
            title: "Your decisions, in one place"
            subtitle: "Review the proposed action and its evidence before anything proceeds."
        }
        MonochromeEmpty {
            Layout.fillWidth: true
            symbol: "hand.raised"
            title: "Review approvals with Kov AI"
            detail: "Approval requests are currently handled inside your tasks. Kov AI can help you find what needs a decision; this view does not infer a pending count."
        }
        SurfaceButton {
            objectName: "monochrome.prepare-approval-review"
            text: "Prepare approval review"
            symbol: "arrow.right"
            prominent: true
            onClicked: page.surface.prepareApprovalReview()
        }
        Text {
            text: "Opens an editable request in your conversation."
            font.pixelSize: 11
            color: "#6b6b6b"
        }
    }
}
